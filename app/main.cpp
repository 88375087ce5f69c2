// Tintor, the operator application.
#include "LoginSettings.h"
#include "ProgramServices.h"
#include "Settings.h"
#include "TintorProgram.h"

#include <QApplication>
#include <QTextStream>

using namespace tintor;

namespace
{

// Service options: "--set Name=Value" writes a program setting before the start, "--default
// Name=Value" only when the setting is missing (technicians and the demo prepare a machine so).
bool applySettingOptions(Settings settings, const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const bool set = arguments[i] == QLatin1String("--set");
        const bool byDefault = arguments[i] == QLatin1String("--default");
        if (!set && !byDefault)
            continue;
        if (i + 1 >= arguments.size() || !arguments[i + 1].contains(QLatin1Char('='))) {
            QTextStream(stderr) << "usage: Tintor [--set Name=Value]... [--default Name=Value]...\n";
            return false;
        }
        const QString assignment = arguments[++i];
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        const QString value = assignment.section(QLatin1Char('='), 1);
        if (byDefault && settings.contains(name))
            continue;
        if (name.compare(QLatin1String("Servicepass"), Qt::CaseInsensitive) == 0) {
            QTextStream(stderr) << "the service password is set with --service-password\n";
            return false;
        }
        if (!settings.setText(name, value)) {
            QTextStream(stderr) << "cannot write " << name << '\n';
            return false;
        }
    }
    return true;
}

// "--service-password": reads the new service password from the first line of standard input
// and stores its hash; the program then ends.
int setServicePassword(Settings settings)
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        QTextStream(stderr) << "no password given on standard input\n";
        return 2;
    }
    if (!loginsettings::setServicePassword(settings, password)) {
        QTextStream(stderr) << "the service password could not be stored\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintor"));
    QApplication::setApplicationVersion(QStringLiteral(TINTOR_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // The program-wide objects: settings store, process flags, language texts, operator dialogs
    // and logs; everything made below gets them through this context.
    ProgramServices services;
    const ProgramContext &context = services.context();
    if (!applySettingOptions(context.settings(), QCoreApplication::arguments()))
        return 2;
    if (QCoreApplication::arguments().contains(QStringLiteral("--service-password")))
        return setServicePassword(context.settings());

    // The operator console: "--run-template NAME" starts ready with a new job made from NAME;
    // "--run" then starts its run as "Run" does.
    QString runTemplate;
    {
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype at = arguments.indexOf(QStringLiteral("--run-template"));
        if (at >= 0) {
            if (at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--"))) {
                QTextStream(stderr) << "usage: Tintor --run-template NAME\n";
                return 2;
            }
            runTemplate = arguments[at + 1];
        }
    }
    const bool startRun = QCoreApplication::arguments().contains(QStringLiteral("--run"));
    if (startRun && runTemplate.isEmpty()) {
        QTextStream(stderr) << "usage: Tintor --run-template NAME --run\n";
        return 2;
    }
    TintorProgram program(services, runTemplate, TintorProgram::Machine {}, startRun);
    return program.exec();
}
