/*
 * Drives the program's start as main() composes it, on a fresh program folder with the real
 * settings file. Program holds one run's context, dialogs, single instance, shutdown sequence and
 * the screens the startup steps create. FirstStartTest::start registers a factory for each
 * StartupStep in Program::screens and then runs StartupSequence. Operator polls every 5 ms for the
 * active modal window and answers the login and configuration screens. RecordingCommands counts
 * restart requests, so a test can check how many restarts happened. A restart is played by
 * TearDown and SetUp, which build a new Program on the same settings store and folder.
 */
#include "ConfigTestSupport.h"
#include "ConfigurationScreen.h"
#include "DisplayCheck.h"
#include "FileRegistryStore.h"
#include "LoginSession.h"
#include "MainScreenStart.h"
#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "ShutdownSequence.h"
#include "SingleInstance.h"
#include "StartupSequence.h"
#include "SystemCommands.h"
#include "TFrmMain.h"
#include "TFrmPass.h"
#include "TTinDataDm.h"
#include "TfrmSplash.h"
#include "tests/common/GoodDisplay.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace tintor;
using tintor::test::RecordingDialogs;

using tintor::test::GoodDisplay;

namespace
{

// A printer list that holds exactly one printer, named "P". It is handed to the startup services
// so the printer check finds a printer.
class OnePrinter final : public PrinterList
{
public:
    QStringList printerNames() const override { return { QStringLiteral("P") }; }
};

// Counts restart and power-off requests instead of carrying them out. Both report success, while
// startProgram always reports failure.
class RecordingCommands final : public SystemCommands
{
public:
    bool restart() override
    {
        ++restarts;
        return true;
    }
    bool powerOff() override
    {
        ++powerOffs;
        return true;
    }
    bool startProgram(const QString &, const QString &) override { return false; }
    int restarts = 0;
    int powerOffs = 0;
};

// One run of the program as main() composes it: a fresh context on the settings file, the common
// dialogs, the shutdown sequence, and the screens and data module it creates.
struct Program {
    // Each Program takes a fresh name from test::uniqueInstanceName for its single instance. Every
    // question asked through the recording dialogs is answered with true.
    Program(RegistryStore &store, SystemCommands &commands, const QString &folder)
        : ctx(store)
        , commands(commands)
        , instance(test::uniqueInstanceName(), nullptr, folder)
        , shutdown(ctx, commands, instance)
    {
        ctx.dialogs.answer = true;
        test::loadEnglishMessages(ctx.texts);
    }
    // Runs before the members are destroyed, in a fixed order. The dialogs' configuration pointer
    // is cleared before that screen goes, the dialogs are reset before the login screen they point
    // to is destroyed, and the data module goes last because the configuration screen was built on
    // its database.
    ~Program()
    {
        dialogs.configuration = nullptr;
        configuration.reset();
        main.reset();
        dialogs = {};
        pass.reset();
        dataModule.reset();
    }
    test::TestContext ctx;
    SystemCommands &commands;
    FrameDialogs dialogs;
    SingleInstance instance;
    ShutdownSequence shutdown;
    // Filled by FirstStartTest::start with one factory per startup step.
    test::ScreensByStep screens;
    std::unique_ptr<TFrmMain> main;
    std::unique_ptr<TFrmPass> pass;
    std::unique_ptr<TTinDataDm> dataModule;
    std::unique_ptr<ConfigurationScreen> configuration;
    std::unique_ptr<StartupSequence> startup;
};

// Plays the operator at the modal windows: the login (as the service account, or cancelled)
// and the configuration screen (heads and colours chosen, then OK or Close).
class Operator : public QObject
{
public:
    // Keeps a reference to the unique_ptr rather than to the Program, so it always sees the
    // Program that currently sits in it.
    explicit Operator(const std::unique_ptr<Program> &program)
        : program_(program)
    {
        connect(&timer_, &QTimer::timeout, this, &Operator::act);
        timer_.start(5);
    }
    bool cancelLogin = false;
    bool cancelSecondLogin = true;
    int headsPosition = 1; // "2"
    int coloursPosition = 2; // "8"
    bool closeInsteadOfOk = false;
    // Counts each time the login screen is met, cancelled ones included.
    int logins = 0;
    int configurations = 0;

private:
    // Does nothing unless a visible modal window is up. The window is then matched against the
    // current login screen and configuration screen of the program.
    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        TFrmPass *pass = program_->pass.get();
        TFrmSettings *settings = program_->configuration ? &program_->configuration->screen() : nullptr;
        if (modal == pass) {
            ++logins;
            // The first login goes through unless cancelLogin is set. Any later login is cancelled
            // while cancelSecondLogin stays true.
            if (cancelLogin || (logins > 1 && cancelSecondLogin)) {
                pass->btnCancel->click();
                return;
            }
            pass->eUser->setText(QStringLiteral("SERVICE"));
            pass->ePassword->setText(QStringLiteral("Tintor-Service"));
            pass->btnOk->click();
        } else if (modal == settings) {
            ++configurations;
            // Picks the heads and colours by list index before pressing OK or Close. With the
            // defaults 1 and 2, the first test reads back a stored head count of 2 and a colour
            // count of 8.
            settings->findChild<QComboBox *>(QStringLiteral("cbMk"))->setCurrentIndex(headsPosition);
            settings->findChild<QComboBox *>(QStringLiteral("cbV"))->setCurrentIndex(coloursPosition);
            (closeInsteadOfOk ? settings->btnCancel : settings->btnServiceOK)->click();
        }
    }
    const std::unique_ptr<Program> &program_;
    QTimer timer_;
};

// The program's start as main() composes it, on a fresh program folder with the real settings
// file, database module, login and configuration screen; restarting is recorded.
class FirstStartTest : public ::testing::Test
{
protected:
    // The store, the commands and the temp folder are fixture members, so they outlive a
    // TearDown/SetUp pair. The first test relies on this to play the restarted program on the same
    // settings.
    void SetUp() override { program = std::make_unique<Program>(store, commands, home.path()); }
    void TearDown() override { program.reset(); }

    // The factories capture the Program by reference and fill its unique_ptrs. The Configuration
    // factory dereferences dataModule, so the DataModule step has to run before it.
    StartupSequence::Outcome start()
    {
        Program &p = *program;
        StartupSequence::Services services;
        services.display = &display;
        services.printers = &printers;
        p.startup = std::make_unique<StartupSequence>(p.ctx, p.dialogs, p.instance, p.screens, services);
        p.screens.screens.insert(StartupStep::MainScreen,
            [&p] { p.main = std::make_unique<TFrmMain>(p.ctx, p.dialogs, p.shutdown, p.commands); });
        p.screens.screens.insert(StartupStep::Login, [&p] {
            p.pass = std::make_unique<TFrmPass>(p.ctx, p.dialogs);
            p.dialogs.pass = p.pass.get();
        });
        p.screens.screens.insert(StartupStep::DataModule, [&p] {
            p.dataModule = std::make_unique<TTinDataDm>(p.ctx);
            p.dataModule->create();
        });
        p.screens.screens.insert(StartupStep::Configuration, [&p] {
            p.configuration = std::make_unique<ConfigurationScreen>(p.ctx, p.dialogs, p.dataModule->db());
            p.dialogs.configuration = p.configuration.get();
        });
        // The main screen may not exist yet when the sequence asks to close it.
        p.screens.closeMain = [&p] {
            if (p.main)
                p.main->close();
        };
        const StartupSequence::Outcome outcome = p.startup->start();
        // Frees the single instance so a Program created later in the same test can take it.
        p.instance.release();
        return outcome;
    }
    RecordingDialogs &dialogs() { return program->ctx.dialogs; }
    Settings settings() { return program->ctx.settings(); }

    test::TempHome home;
    FileRegistryStore store;
    GoodDisplay display;
    OnePrinter printers;
    RecordingCommands commands;
    std::unique_ptr<Program> program;
};

} // namespace

// The first run ends with exactly one restart. The second run on the same settings goes straight
// into the message loop.
TEST_F(FirstStartTest, ServiceLoginConfigurationOkRestartsOnceIntoTheConsole)
{
    Operator person(program);
    EXPECT_EQ(start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(person.logins, 1);
    EXPECT_EQ(person.configurations, 1);
    EXPECT_EQ(commands.restarts, 1);
    EXPECT_TRUE(dialogs().shown.contains(QStringLiteral("info: ") + program->ctx.texts.message(21)));
    EXPECT_EQ(dialogs().shown.last(), QStringLiteral("info: ") + program->ctx.texts.message(77));
    Settings settings = this->settings();
    EXPECT_EQ(settings.storedMkcount(), 2);
    EXPECT_EQ(settings.colourCount(), 8);
    EXPECT_EQ(settings.text(QStringLiteral("Vcount")), QStringLiteral("3"));
    EXPECT_TRUE(settings.contains(QStringLiteral("Updatetimer")));
    EXPECT_TRUE(program->ctx.login.user.isEmpty()); // the login was for this one visit

    // The restarted program: no login, no configuration, the message loop.
    TearDown();
    // Plays the restarted program: a new Program on the same settings file.
    SetUp();
    Operator again(program);
    EXPECT_EQ(start(), StartupSequence::Outcome::RunLoop);
    EXPECT_FALSE(program->ctx.flags.configurationRequired);
    EXPECT_EQ(again.logins, 0);
    EXPECT_EQ(commands.restarts, 1); // still the one restart
}

// With Close, indexes 3 and 0 are still stored, giving 4 heads and 4 colours, just as OK would.
TEST_F(FirstStartTest, CloseDuringTheFirstStartSavesAsOk)
{
    Operator person(program);
    person.closeInsteadOfOk = true;
    person.headsPosition = 3;
    person.coloursPosition = 0;
    EXPECT_EQ(start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(commands.restarts, 1);
    EXPECT_EQ(settings().storedMkcount(), 4);
    EXPECT_EQ(settings().colourCount(), 4);
}

TEST_F(FirstStartTest, CancelledLoginEndsTheProgramWithoutRestart)
{
    Operator person(program);
    person.cancelLogin = true;
    EXPECT_EQ(start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(person.configurations, 0);
    EXPECT_EQ(commands.restarts, 0);
    EXPECT_TRUE(program->ctx.flags.terminationRequested);
    // No head count is stored when the login is cancelled.
    EXPECT_FALSE(settings().storedMkcount());
}

// The data folder points to a subfolder of the home that does not exist, so startup flags the
// database as missing.
TEST_F(FirstStartTest, MissingDataFolderLeadsThroughLoginToTheConfiguration)
{
    Settings settings = this->settings();
    settings.setMkcount(2);
    settings.setNexodata(home.file(QStringLiteral("gone/")));
    Operator person(program);
    person.closeInsteadOfOk = true;
    EXPECT_EQ(start(), StartupSequence::Outcome::RunLoop);
    ASSERT_TRUE(program->ctx.flags.databaseMissing);
    // The main screen's first show runs the database-missing sequence.
    program->main->firstShow().run();
    EXPECT_EQ(person.configurations, 1);
    EXPECT_EQ(person.logins, 2); // the second login after message 75 is cancelled
    EXPECT_TRUE(dialogs().shown.contains(QStringLiteral("error: ") + program->ctx.texts.message(75)));
    EXPECT_TRUE(dialogs().shown.contains(QStringLiteral("info: ") + program->ctx.texts.message(75)));
    EXPECT_TRUE(program->ctx.flags.terminationRequested);
    // The data folder setting is emptied.
    EXPECT_TRUE(settings.nexodata().isEmpty());
    EXPECT_EQ(commands.restarts, 0);
}
