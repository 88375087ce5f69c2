// Every program answers "--help" and "--version" and refuses a wrong option like a Linux
// program, on a machine without a display.
#include "TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

// One row of the table: the program, its arguments, the exit code it must end with, and the texts
// each stream must contain. An empty list is not "anything goes": the checks at the end of the
// loop then require that stream to be empty.
struct CommandLineCase {
    const char *program; // path of the built program
    QStringList arguments;
    int exitCode;
    // Texts the standard output and standard error must hold (empty: that stream stays empty).
    QStringList out;
    QStringList err;
};

// TINTOR_VERSION is a build macro. Every "--version" case expects the program's name, a space and
// this text, e.g. "tintor-tool " followed by the version.
const QString version = QStringLiteral(TINTOR_VERSION);

// The help case checks each entry with contains, so the order here does not matter, only that
// every option is named somewhere in the help output.
const QStringList tintorOptions { "--set Name=Value", "--default Name=Value", "--run-template NAME",
    "--service-password", "--help", "--version" };
const QStringList serverWords { "REGSERVER", "UNREGSERVER", "EMBEDDING", "AUTOMATION", "--help",
    "--version" };
const QStringList headsimOptions { "--heads", "--serials", "--numbers", "--speed", "--repeat-length",
    "--standstill-interval", "--seed", "--fault", "--sees", "--device", "--link", "--drift", "--trace",
    "--help", "--version" };
const QStringList presssimOptions { "--link", "--values-every", "--units", "--connect", "--trace", "--help",
    "--version" };
const QStringList toolCommands { "frame", "record", "demo-data", "help", "--version" };

// Appends "usage" to the expected texts, so output built with it must also contain that word. Each
// list is taken by value, so the shared option lists above stay as they are.
QStringList withUsage(QStringList texts)
{
    texts << QStringLiteral("usage");
    return texts;
}

} // namespace

TEST(CommandLine, everyProgramAnswersHelpVersionAndAWrongOptionWithoutADisplay)
{
    // Help and version end with 0 and anything refused ends with 2. Note "--run-template --help":
    // the "--help" is taken as the missing template name's place and refused, not answered as
    // help. Program names come from build macros giving each built program's path.
    const std::vector<CommandLineCase> cases {
        { TINTOR_PROGRAM_TINTOR, { "--help" }, 0, withUsage(tintorOptions), {} },
        { TINTOR_PROGRAM_TINTOR, { "-h" }, 0, withUsage(tintorOptions), {} },
        { TINTOR_PROGRAM_TINTOR, { "--version" }, 0, { "Tintor " + version }, {} },
        { TINTOR_PROGRAM_TINTOR, { "--bogus" }, 2, {}, withUsage({ "--bogus" }) },
        { TINTOR_PROGRAM_TINTOR, { "extra" }, 2, {}, withUsage({ "extra" }) },
        { TINTOR_PROGRAM_TINTOR, { "--set" }, 2, {}, withUsage({ "--set takes Name=Value" }) },
        { TINTOR_PROGRAM_TINTOR, { "--default", "NoValue" }, 2, {}, withUsage({ "--default takes" }) },
        { TINTOR_PROGRAM_TINTOR, { "--set", "Servicepass=x" }, 2, {}, withUsage({ "--service-password" }) },
        { TINTOR_PROGRAM_TINTOR, { "--run-template" }, 2, {}, withUsage({ "--run-template" }) },
        { TINTOR_PROGRAM_TINTOR, { "--run-template", "--help" }, 2, {}, withUsage({ "--run-template" }) },
        { TINTOR_PROGRAM_OPCSERVER, { "--help" }, 0, withUsage(serverWords), {} },
        { TINTOR_PROGRAM_OPCSERVER, { "--version" }, 0, { "TintorOPCServer " + version }, {} },
        { TINTOR_PROGRAM_HEADSIM, { "--help" }, 0, headsimOptions, {} },
        { TINTOR_PROGRAM_HEADSIM, { "--version" }, 0, { "tintor-headsim " + version }, {} },
        { TINTOR_PROGRAM_HEADSIM, { "--bogus" }, 2, {}, { "bogus", "Usage", "--heads" } },
        { TINTOR_PROGRAM_HEADSIM, { "extra" }, 2, {}, { "extra", "Usage" } },
        { TINTOR_PROGRAM_HEADSIM, { "--heads", "9" }, 2, {}, { "--heads takes 1 to 4", "Usage" } },
        { TINTOR_PROGRAM_PRESSSIM, { "--help" }, 0, presssimOptions, {} },
        { TINTOR_PROGRAM_PRESSSIM, { "--version" }, 0, { "tintor-presssim " + version }, {} },
        { TINTOR_PROGRAM_PRESSSIM, { "--bogus" }, 2, {}, { "bogus", "Usage", "--link" } },
        { TINTOR_PROGRAM_PRESSSIM, { "extra" }, 2, {}, { "extra", "Usage" } },
        { TINTOR_PROGRAM_PRESSSIM, { "--units", "0" }, 2, {}, { "--units takes 1 to 16", "Usage" } },
        { TINTOR_PROGRAM_TOOL, { "--help" }, 0, withUsage(toolCommands), {} },
        { TINTOR_PROGRAM_TOOL, { "help" }, 0, withUsage(toolCommands), {} },
        { TINTOR_PROGRAM_TOOL, { "--version" }, 0, { "tintor-tool " + version }, {} },
        { TINTOR_PROGRAM_TOOL, { "--bogus" }, 2, {}, withUsage({ "--bogus" }) },
        { TINTOR_PROGRAM_TOOL, {}, 2, {}, withUsage({ "frame" }) },
    };
    // home.path() is passed to every run as TINTOR_HOME, so each program works in the temporary
    // folder instead of the user's own home.
    tintor::test::TempHome home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these three variables gone, no display is available to the programs, so each case shows
    // whether the program can answer without one.
    for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("TINTOR_HOME"), home.path());
    for (const CommandLineCase &c : cases) {
        // Label for SCOPED_TRACE: the program's file name after the last slash plus its arguments,
        // e.g. "tintor-headsim --heads 9", so a failure names its case.
        const QString line = QString::fromLocal8Bit(c.program).section(QLatin1Char('/'), -1)
            + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '));
        SCOPED_TRACE(line.toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        // Standard input is the null device, so a program that reads it gets end of input at once
        // instead of waiting for the test.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QString::fromLocal8Bit(c.program), c.arguments);
        // A run still going after 60 s ends the whole test here; the remaining cases are not run.
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // A crash gives CrashExit, and the exit code is then not the program's own. That is why
        // the status is checked as well as the code, each printing standard error.
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus()) << err.toStdString();
        EXPECT_EQ(c.exitCode, process.exitCode()) << err.toStdString();
        for (const QString &text : c.out)
            EXPECT_TRUE(out.contains(text)) << "standard output lacks " << text.toStdString() << ":\n"
                                            << out.toStdString();
        for (const QString &text : c.err)
            EXPECT_TRUE(err.contains(text)) << "standard error lacks " << text.toStdString() << ":\n"
                                            << err.toStdString();
        // Emptiness is required only when the case lists no texts for that stream, so help written
        // to standard error, or errors written to standard output, fail these cases.
        if (c.out.isEmpty()) {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
        if (c.err.isEmpty()) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        }
    }
}
