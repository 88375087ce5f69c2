// TintorOPCServer: receives result records from Tintor and serves them to OPC DA clients.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "TintorOPCServer " << TINTOR_VERSION << '\n';
    return 0;
}
