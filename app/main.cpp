// Tintor, the operator application.
#include "LoginSettings.h"
#include "ProgramServices.h"
#include "RecordedTable.h"
#include "Settings.h"
#include "TintorCommandLine.h"
#include "TintorProgram.h"

#include <QApplication>
#include <QTextStream>

using namespace tintor;

namespace
{

// "--set" writes a program setting before the start, "--default" only when the setting is
// missing (technicians and the demo prepare a machine so).
bool applySettingOptions(Settings settings, const std::vector<TintorCommandLine::Assignment> &assignments)
{
    for (const TintorCommandLine::Assignment &assignment : assignments) {
        if (assignment.byDefault && settings.contains(assignment.name))
            continue;
        if (!settings.setText(assignment.name, assignment.value)) {
            QTextStream(stderr) << "cannot write " << assignment.name << '\n';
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
    // The command line is answered before the window system is touched.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TintorCommandLine line = TintorCommandLine::parse(arguments);
    switch (line.action) {
    case TintorCommandLine::Action::Help:
        QTextStream(stdout) << TintorCommandLine::usage();
        return 0;
    case TintorCommandLine::Action::Version:
        QTextStream(stdout) << "Tintor " << TINTOR_VERSION << '\n';
        return 0;
    case TintorCommandLine::Action::Refused:
        QTextStream(stderr) << "Tintor: " << line.error << "\n\n" << TintorCommandLine::usage();
        return 2;
    case TintorCommandLine::Action::Start:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintor"));
    QApplication::setApplicationVersion(QStringLiteral(TINTOR_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // The program-wide objects: settings store, process flags, language texts, operator dialogs
    // and logs; everything made below gets them through this context.
    ProgramServices services;
    const ProgramContext &context = services.context();
    if (!applySettingOptions(context.settings(), line.assignments))
        return 2;
    if (line.servicePassword)
        return setServicePassword(context.settings());

    // "--replay TABLE": the recorded table is read (and checked) before the start.
    RecordedTable replay;
    TintorProgram::Machine machine;
    if (!line.replay.isEmpty()) {
        QString error;
        if (!replay.load(line.replay, &error)) {
            QTextStream(stderr) << "Tintor: --replay: " << error << '\n';
            return 1;
        }
        machine.replay = &replay;
        machine.replaySpeed = line.replaySpeed;
    }

    // The operator console: "--run-template NAME" starts ready with a new job made from NAME;
    // "--run" then starts its run as "Run" does.
    TintorProgram program(services, line.runTemplate, machine, line.startRun);
    return program.exec();
}
