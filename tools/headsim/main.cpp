// Head emulator.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "tintor-headsim: not built yet\n";
    return 1;
}
