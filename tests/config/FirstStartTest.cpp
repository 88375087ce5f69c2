#include "AppTermination.h"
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
#include "StartupSequence.h"
#include "SystemCommands.h"
#include "TFrmMain.h"
#include "TFrmPass.h"
#include "TTinDataDm.h"
#include "TfrmSplash.h"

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

namespace
{

class GoodDisplay final : public DisplayMetrics
{
public:
    int dotsPerInch() const override { return 96; }
    QSize screenSize() const override { return { 1024, 768 }; }
};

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
    int restarts = 0;
    int powerOffs = 0;
};

// Plays the operator at the modal windows: the login (as the service account, or cancelled)
// and the configuration screen (heads and colours chosen, then OK or Close).
class Operator : public QObject
{
public:
    Operator()
    {
        connect(&timer_, &QTimer::timeout, this, &Operator::act);
        timer_.start(5);
    }
    bool cancelLogin = false;
    bool cancelSecondLogin = true;
    int headsPosition = 1; // "2"
    int coloursPosition = 2; // "8"
    bool closeInsteadOfOk = false;
    int logins = 0;
    int configurations = 0;

private:
    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal == FrmPass) {
            ++logins;
            if (cancelLogin || (logins > 1 && cancelSecondLogin)) {
                FrmPass->btnCancel->click();
                return;
            }
            FrmPass->eUser->setText(QStringLiteral("SERVICE"));
            FrmPass->ePassword->setText(QStringLiteral("Tintor-Service"));
            FrmPass->btnOk->click();
        } else if (modal == FrmSettings) {
            ++configurations;
            FrmSettings->findChild<QComboBox *>(QStringLiteral("cbMk"))->setCurrentIndex(headsPosition);
            FrmSettings->findChild<QComboBox *>(QStringLiteral("cbV"))->setCurrentIndex(coloursPosition);
            (closeInsteadOfOk ? FrmSettings->btnCancel : FrmSettings->btnServiceOK)->click();
        }
    }
    QTimer timer_;
};

// The program's start as main() composes it, on a fresh program folder with the real settings
// file, database module, login and configuration screen; restarting is recorded.
class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::loadEnglishMessages();
        setRegistry(&store);
        ClearTerminationRequest();
        processFlags() = ProcessFlags {};
        SetProgramShutdown(&shutdown);
        shutdown.setHideMainScreen([] {
            if (FrmMain)
                FrmMain->hide();
        });
    }
    void TearDown() override
    {
        configuration.reset();
        delete FrmMain;
        delete FrmPass;
        FrmPass = nullptr;
        dataModule.reset();
        if (frmSplash)
            frmSplash->hide();
        freeProgramLogs();
        SetProgramShutdown(nullptr);
        ClearTerminationRequest();
        processFlags() = ProcessFlags {};
        CurrentLogin().clear();
        setRegistry(nullptr);
    }

    StartupSequence::Outcome start()
    {
        StartupSequence::Services services;
        services.display = &display;
        services.printers = [] { return QStringList { QStringLiteral("P") }; };
        services.instanceName
            = QStringLiteral("TintorFirstStart-") + QUuid::createUuid().toString(QUuid::Id128);
        startup = std::make_unique<StartupSequence>(services);
        startup->registerScreen(QStringLiteral("TFrmMain"), [] { FrmMain = new TFrmMain; });
        startup->registerScreen(QStringLiteral("TFrmPass"), [] { FrmPass = new TFrmPass; });
        startup->registerScreen(QStringLiteral("TTinDataDm"), [this] {
            dataModule = std::make_unique<TTinDataDm>();
            dataModule->create();
        });
        startup->registerScreen(QStringLiteral("TFrmSettings"),
            [this] { configuration = std::make_unique<ConfigurationScreen>(dataModule->db()); });
        startup->setCloseMainScreen([] {
            if (FrmMain)
                FrmMain->close();
        });
        const StartupSequence::Outcome outcome = startup->start();
        startup->instance().release();
        return outcome;
    }

    test::TempHome home;
    FileRegistryStore store;
    RecordingDialogs dialogs;
    GoodDisplay display;
    RecordingCommands commands;
    ShutdownSequence shutdown { commands };
    std::unique_ptr<TTinDataDm> dataModule;
    std::unique_ptr<ConfigurationScreen> configuration;
    std::unique_ptr<StartupSequence> startup;
};

} // namespace

TEST_F(FirstStartTest, ServiceLoginConfigurationOkRestartsOnceIntoTheConsole)
{
    Operator person;
    EXPECT_EQ(start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(person.logins, 1);
    EXPECT_EQ(person.configurations, 1);
    EXPECT_EQ(commands.restarts, 1);
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("info: ") + LangMsg(21)));
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("info: ") + LangMsg(77));
    Settings settings;
    EXPECT_EQ(settings.storedMkcount(), 2);
    EXPECT_EQ(settings.colourCount(), 8);
    EXPECT_EQ(settings.text(QStringLiteral("Vcount")), QStringLiteral("3"));
    EXPECT_TRUE(settings.contains(QStringLiteral("Updatetimer")));
    EXPECT_TRUE(CurrentLogin().user.isEmpty()); // the login was for this one visit

    // The restarted program: no login, no configuration, the message loop.
    TearDown();
    SetUp();
    Operator again;
    EXPECT_EQ(start(), StartupSequence::Outcome::RunLoop);
    EXPECT_FALSE(processFlags().configurationRequired);
    EXPECT_EQ(again.logins, 0);
    EXPECT_EQ(commands.restarts, 1); // still the one restart
}

TEST_F(FirstStartTest, CloseDuringTheFirstStartSavesAsOk)
{
    Operator person;
    person.closeInsteadOfOk = true;
    person.headsPosition = 3;
    person.coloursPosition = 0;
    EXPECT_EQ(start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(commands.restarts, 1);
    EXPECT_EQ(Settings().storedMkcount(), 4);
    EXPECT_EQ(Settings().colourCount(), 4);
}

TEST_F(FirstStartTest, CancelledLoginEndsTheProgramWithoutRestart)
{
    Operator person;
    person.cancelLogin = true;
    EXPECT_EQ(start(), StartupSequence::Outcome::Ended);
    EXPECT_EQ(person.configurations, 0);
    EXPECT_EQ(commands.restarts, 0);
    EXPECT_TRUE(TerminationRequested());
    EXPECT_FALSE(Settings().storedMkcount());
}

TEST_F(FirstStartTest, MissingDataFolderLeadsThroughLoginToTheConfiguration)
{
    Settings settings;
    settings.setMkcount(2);
    settings.setNexodata(home.file(QStringLiteral("gone/")));
    Operator person;
    person.closeInsteadOfOk = true;
    EXPECT_EQ(start(), StartupSequence::Outcome::RunLoop);
    ASSERT_TRUE(processFlags().databaseMissing);
    // The main screen's first show runs the database-missing sequence.
    FrmMain->firstShow().run();
    EXPECT_EQ(person.configurations, 1);
    EXPECT_EQ(person.logins, 2); // the second login after message 75 is cancelled
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("error: ") + LangMsg(75)));
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("info: ") + LangMsg(75)));
    EXPECT_TRUE(TerminationRequested());
    EXPECT_TRUE(settings.nexodata().isEmpty());
    EXPECT_EQ(commands.restarts, 0);
}
