/*
 * Turns the argument list into one TintorCommandLine in a single left-to-right pass. Options that
 * take a value consume the next argument, help and version end the pass at once, and the first bad
 * argument returns a refused line that carries only the error. Options that depend on other
 * options are checked after the pass, so their order on the line does not matter.
 */
#include "TintorCommandLine.h"

namespace tintor
{

namespace
{

// A refused line sets no other field, so a caller acts only on action and error.
TintorCommandLine refused(const QString &error)
{
    TintorCommandLine line;
    line.action = TintorCommandLine::Action::Refused;
    line.error = error;
    return line;
}

} // namespace

TintorCommandLine TintorCommandLine::parse(const QStringList &arguments)
{
    TintorCommandLine line;
    bool speedGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        // hasValue only says that another argument follows; each option checks that argument's
        // form itself.
        const bool hasValue = i + 1 < arguments.size();
        // Help and version win only over what comes after them: "--bogus --help" is refused, while
        // "--help --bogus" shows the help.
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            line.action = Action::Help;
            return line;
        }
        if (option == QLatin1String("--version")) {
            line.action = Action::Version;
            return line;
        }
        if (option == QLatin1String("--set") || option == QLatin1String("--default")) {
            // The value must contain '=', so "--set Name" is refused, while "Name=" sets an empty
            // value.
            if (!hasValue || !arguments[i + 1].contains(QLatin1Char('=')))
                return refused(option + QStringLiteral(" takes Name=Value"));
            const QString assignment = arguments[++i];
            // The name is the text before the first '=' and the value is everything after it:
            // "A=b=c" gives the name A and the value b=c.
            const QString name = assignment.section(QLatin1Char('='), 0, 0);
            if (name.isEmpty())
                return refused(option + QStringLiteral(" takes Name=Value"));
            // Servicepass is refused in any case of letters, so the assignments never carry the
            // service password.
            if (name.compare(QLatin1String("Servicepass"), Qt::CaseInsensitive) == 0)
                return refused(QStringLiteral("the service password is set with --service-password"));
            line.assignments.push_back(
                { name, assignment.section(QLatin1Char('='), 1), option == QLatin1String("--default") });
            continue;
        }
        if (option == QLatin1String("--service-password")) {
            line.servicePassword = true;
            continue;
        }
        if (option == QLatin1String("--run-template")) {
            // A value starting with -- is taken as a missing argument, so "--run-template --run"
            // is refused instead of naming a job "--run".
            if (!hasValue || arguments[i + 1].isEmpty() || arguments[i + 1].startsWith(QLatin1String("--")))
                return refused(QStringLiteral("--run-template takes the name of a stored job"));
            line.runTemplate = arguments[++i];
            continue;
        }
        if (option == QLatin1String("--replay")) {
            if (!hasValue || arguments[i + 1].isEmpty() || arguments[i + 1].startsWith(QLatin1String("--")))
                return refused(QStringLiteral("--replay takes the path of a recorded measurement table"));
            line.replay = arguments[++i];
            continue;
        }
        if (option == QLatin1String("--speed")) {
            bool ok = false;
            const double speed = hasValue ? arguments[i + 1].toDouble(&ok) : 0;
            // The test !(speed >= 0) also refuses NaN, and the upper bound keeps out huge values:
            // "--speed 2" is taken, while "--speed -1" and "--speed 1e7" are refused.
            if (!ok || !(speed >= 0) || speed > 1e6)
                return refused(QStringLiteral("--speed takes a number of at least 0"));
            line.replaySpeed = speed;
            ++i;
            // replaySpeed's default of 1 cannot tell "--speed 1" from no speed at all, so a
            // separate flag records that the option was given.
            speedGiven = true;
            continue;
        }
        if (option == QLatin1String("--run")) {
            line.startRun = true;
            continue;
        }
        // Anything else refuses the whole line, a bare word included; a leading '-' decides
        // whether the message speaks of an unknown option or an unexpected argument.
        return refused(option.startsWith(QLatin1Char('-'))
                ? QStringLiteral("unknown option \"%1\"").arg(option)
                : QStringLiteral("unexpected argument \"%1\"").arg(option));
    }
    // These pairings are checked only after the pass, so "--run --run-template Job" is taken just
    // as the other order is.
    if (line.startRun && line.runTemplate.isEmpty())
        return refused(QStringLiteral("--run needs --run-template NAME"));
    if (speedGiven && line.replay.isEmpty())
        return refused(QStringLiteral("--speed needs --replay TABLE"));
    return line;
}

QString TintorCommandLine::usage()
{
    return QStringLiteral(
        "usage: Tintor [--set Name=Value]... [--default Name=Value]... [--run-template NAME [--run]]\n"
        "              [--replay TABLE [--speed N]]\n"
        "       Tintor --service-password\n"
        "       Tintor --help | --version\n"
        "\n"
        "The operator program of the inline colour measurement.\n"
        "\n"
        "options:\n"
        "  --set Name=Value      write the program setting Name before the start (repeatable)\n"
        "  --default Name=Value  write the program setting Name only when it is missing (repeatable)\n"
        "  --run-template NAME   start ready with a new job made from the stored job NAME\n"
        "  --run                 with --run-template: start the job's run at once, as \"Run\" does\n"
        "  --replay TABLE        no heads: the heads of the recorded measurement table TABLE (a .DB\n"
        "                        file, read only) answer on the head link; \"Run\" arms them and their\n"
        "                        frames go through the whole path into the new job's table\n"
        "  --speed N             with --replay: N times the recorded pace (default 1; 0 as fast as\n"
        "                        the link reads)\n"
        "  --service-password    read a new service password from the first line of standard input,\n"
        "                        store its hash and end\n"
        "  -h, --help            show this text and end\n"
        "  --version             show the version and end\n");
}

} // namespace tintor
