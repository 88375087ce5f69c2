// Tintor's command line as the program reads it before it starts.
#include "TintorCommandLine.h"

#include <gtest/gtest.h>

using tintor::TintorCommandLine;
using Action = TintorCommandLine::Action;

// The first --help, --version or error decides the result. --help after a valid --set still gives
// Help, and --version before an unknown option gives Version. An unknown option placed before
// --help is refused, so an error seen first is not overridden by a later --help.
TEST(TintorCommandLine, readsEveryOptionAndRefusesTheRest)
{
    struct Case {
        QStringList arguments;
        Action action;
        QString error; // part of the reason when refused
    };
    // Each option's value is checked as it is read. A value that is itself an option, such as
    // --set after --run-template, is refused rather than taken as the template name. --speed
    // accepts 0 but refuses a negative number, a word or a missing value.
    const std::vector<Case> cases {
        { {}, Action::Start, {} },
        { { "--set", "Mkcount=2", "--default", "Language=1", "--run-template", "Demo" }, Action::Start, {} },
        { { "--service-password" }, Action::Start, {} },
        { { "--set", "Mkcount=2", "--help" }, Action::Help, {} },
        { { "--version", "--bogus" }, Action::Version, {} },
        { { "--bogus", "--help" }, Action::Refused, "unknown option \"--bogus\"" },
        { { "-platform", "offscreen" }, Action::Refused, "unknown option \"-platform\"" },
        { { "Demo" }, Action::Refused, "unexpected argument \"Demo\"" },
        { { "--set", "Mkcount" }, Action::Refused, "--set takes Name=Value" },
        { { "--default" }, Action::Refused, "--default takes Name=Value" },
        { { "--set", "=2" }, Action::Refused, "--set takes Name=Value" },
        { { "--set", "SERVICEPASS=secret" }, Action::Refused, "--service-password" },
        { { "--run-template" }, Action::Refused, "--run-template takes" },
        { { "--run-template", "--set" }, Action::Refused, "--run-template takes" },
        { { "--run-template", "Demo", "--run" }, Action::Start, {} },
        { { "--run" }, Action::Refused, "--run needs --run-template" },
        { { "--replay", "/meas/JOB1.DB", "--speed", "0" }, Action::Start, {} },
        { { "--replay" }, Action::Refused, "--replay takes" },
        { { "--replay", "--speed", "2" }, Action::Refused, "--replay takes" },
        { { "--replay", "a.DB", "--speed", "-1" }, Action::Refused, "--speed takes" },
        { { "--replay", "a.DB", "--speed", "fast" }, Action::Refused, "--speed takes" },
        { { "--replay", "a.DB", "--speed" }, Action::Refused, "--speed takes" },
        { { "--speed", "10" }, Action::Refused, "--speed needs --replay" },
    };
    for (const Case &c : cases) {
        // Labels any failure with the joined arguments, so each case in the loop can be told
        // apart.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const TintorCommandLine line = TintorCommandLine::parse(c.arguments);
        EXPECT_EQ(c.action, line.action);
        if (c.action == Action::Refused) {
            // Only part of the reason is compared, so the rest of the message can be reworded
            // without breaking the test; for accepted cases the error is not checked.
            EXPECT_TRUE(line.error.contains(c.error)) << line.error.toStdString();
        }
    }
}

TEST(TintorCommandLine, keepsTheSettingsInTheirOrderWithTheirKind)
{
    // --service-password only sets a flag and adds no assignment, so two assignments are expected,
    // kept in the order given and marked by whether they came from --default.
    const TintorCommandLine line = TintorCommandLine::parse({ "--default", "Language=1", "--set",
        "Nexodata=/data/a=b/", "--run-template", "Demo", "--service-password" });
    ASSERT_EQ(Action::Start, line.action);
    ASSERT_EQ(2u, line.assignments.size());
    EXPECT_EQ("Language", line.assignments[0].name);
    EXPECT_EQ("1", line.assignments[0].value);
    EXPECT_TRUE(line.assignments[0].byDefault);
    EXPECT_EQ("Nexodata", line.assignments[1].name);
    EXPECT_EQ("/data/a=b/", line.assignments[1].value); // only the first '=' separates
    EXPECT_FALSE(line.assignments[1].byDefault);
    EXPECT_EQ("Demo", line.runTemplate);
    EXPECT_FALSE(line.startRun);
    EXPECT_TRUE(line.servicePassword);
    // The dependency checks do not depend on order: --run before --run-template and --speed before
    // --replay are both accepted.
    EXPECT_TRUE(TintorCommandLine::parse({ "--run", "--run-template", "Demo" }).startRun);
    const TintorCommandLine replay = TintorCommandLine::parse({ "--speed", "2.5", "--replay", "x.DB" });
    EXPECT_EQ("x.DB", replay.replay);
    EXPECT_EQ(2.5, replay.replaySpeed);
    // Without --speed the replay speed is 1.0.
    EXPECT_EQ(1.0, TintorCommandLine::parse({ "--replay", "x.DB" }).replaySpeed);
}
