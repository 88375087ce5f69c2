// Tintor, the operator application.
#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintor"));
    QApplication::setApplicationVersion(QStringLiteral(TINTOR_VERSION));
    QTextStream(stdout) << "Tintor " << TINTOR_VERSION << '\n';
    return 0;
}
