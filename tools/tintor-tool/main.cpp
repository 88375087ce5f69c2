// Service tool for technicians.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "usage: tintor-tool <command> ...\n";
    return 2;
}
