// The program as it is composed for the operator: Tintor's own start in a fresh program folder
// with the demo data, two emulated heads on a pseudo-terminal and a press pipe listener. What the
// configuration changes must reach the heads, the press output and the console through the
// program itself.
#include "ConfigurationScreen.h"
#include "ConsoleAssembly.h"
#include "DisplayCheck.h"
#include "HeadService.h"
#include "PipeSocketPlace.h"
#include "ProgramServices.h"
#include "RecipeDialogs.h"
#include "RecipeEditorAssembly.h"
#include "Settings.h"
#include "TFrmColorSettings.h"
#include "TFrmControl.h"
#include "TFrmJobList.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TFrmService.h"
#include "TFrmSimulation.h"
#include "TFrmStripSetting.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/Screenshot.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// A press pipe on a thread of its own that keeps every message it receives.
class RecordingPipe
{
public:
    explicit RecordingPipe(const QString &name)
    {
        // Where the program looks for the pipe of this name.
        tintor::preparePipeSocketFolder(tintor::pipeSocketFolder());
        const QString path = tintor::pipeSocketPath(name);
        thread_.reset(QThread::create([this, path] {
            QLocalServer::removeServer(path);
            QLocalServer server;
            listening_ = server.listen(path);
            ready_ = true;
            while (listening_ && !stop_) {
                if (!server.waitForNewConnection(20))
                    continue;
                std::unique_ptr<QLocalSocket> client(server.nextPendingConnection());
                QByteArray message;
                while (client->waitForReadyRead(200) || client->bytesAvailable() > 0) {
                    message += client->readAll();
                    if (client->state() != QLocalSocket::ConnectedState)
                        break;
                }
                message += client->readAll();
                if (client->state() == QLocalSocket::ConnectedState) {
                    client->write("OK");
                    client->waitForBytesWritten(100);
                }
                const QMutexLocker lock(&mutex_);
                messages_ << QString::fromLatin1(message);
            }
        }));
        thread_->start();
        while (!ready_)
            QThread::yieldCurrentThread();
    }
    ~RecordingPipe()
    {
        stop_ = true;
        thread_->wait();
    }
    bool listening() const { return listening_; }
    QStringList messages() const
    {
        const QMutexLocker lock(&mutex_);
        return messages_;
    }

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> ready_ { false };
    std::atomic<bool> listening_ { false };
    std::atomic<bool> stop_ { false };
    mutable QMutex mutex_;
    QStringList messages_;
};

// Environment variables for the program's start, restored afterwards.
class ScopedEnvironment
{
public:
    void set(const char *name, const QString &value)
    {
        saved_.append({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        for (const Saved &s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
};

// The accessible names that several controls of one window share.
QStringList sharedAccessibleNames(QWidget *window)
{
    QHash<QString, int> uses;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QPlainTextEdit *>(w);
        // Controls of another window (a list's pop-up, a dialog of its own) are told apart there;
        // a control put away (hidden itself) and the tab bar's own scroll buttons are not offered.
        if (control && w->window() == window && !w->isHidden() && !qobject_cast<QTabBar *>(w->parentWidget())
            && !w->accessibleName().isEmpty())
            ++uses[w->accessibleName()];
    }
    QStringList shared;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() > 1)
            shared << it.key();
    shared.sort();
    return shared;
}

QStringList listed(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

TEST(ProgramWiringTest, ConfigurationEffectsReachHeadsPressAndConsole)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    // Two heads the head assignment (61 and 62) does not know: both are listed as found.
    HeadEmulatorProcess emulator;
    ASSERT_TRUE(emulator.start(link, { "--heads", "2", "--serials", "71,72" }, 30000));
    const QString pipeName = QStringLiteral("tintor-wiring-%1").arg(QCoreApplication::applicationPid());
    RecordingPipe pipe(pipeName);
    ASSERT_TRUE(pipe.listening());
    ScopedEnvironment environment;
    environment.set("TINTOR_HEAD_DEVICE", link);
    environment.set("TINTOR_OPC_PIPE", pipeName);

    ProgramServices services;
    {
        Settings settings = services.context().settings();
        settings.setSystem(false);
        settings.setDensonly(true);
        settings.setPrintCon(Settings::PressChannel::Opc);
        settings.setMaxmemo(40);
    }
    GoodDisplay display;
    TintorProgram program(services, QStringLiteral("Demo"), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ConfigurationScreen *configuration = program.configuration();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(configuration, nullptr);
    ASSERT_TRUE(waitUntil([&] { return console->cycle().state().jobLoaded(); }, 10000));

    // The service pane keeps "Max. Memo Lines".
    LineModel &servicePane = program.headService()->protocol().ServiceMemo();
    EXPECT_EQ(servicePane.limit(), 40);

    TFrmSettings &screen = configuration->screen();
    // "Statistics" opens the log screen of the current or last job.
    ASSERT_TRUE(screen.btnLog->isEnabled());
    screen.btnLog->click();
    ASSERT_NE(console->logScreen(), nullptr);
    EXPECT_TRUE(console->logScreen()->isVisible());
    EXPECT_EQ(console->logScreen()->windowTitle(), QStringLiteral("Tintor - Logfiles"));
    console->logScreen()->close();

    // The head location page lists the heads found on the link.
    services.context().login.group = QStringLiteral("Admin");
    screen.show();
    screen.PageControl->setCurrentWidget(screen.tsCustomer);
    screen.PageControlService->setCurrentWidget(screen.tsHeadLocation);
    ASSERT_TRUE(waitUntil([&] { return listed(screen.HeadList).size() == 2; }, 20000))
        << listed(screen.HeadList).join(' ').toStdString();
    EXPECT_EQ(listed(screen.HeadList), (QStringList { "71", "72" }));
    screenshot(&screen, QStringLiteral("wiring-headlocation.png"));

    // A drop assigns the head to the first position; the head that was there leaves it.
    ASSERT_TRUE(configuration->model().assignHead(0, QStringLiteral("71")));
    screen.refreshHeadLocation();
    EXPECT_EQ(screen.E[0]->text(), QStringLiteral("71"));
    EXPECT_EQ(listed(screen.HeadList), QStringList { "72" });

    // "Refresh" closes the link, resets the heads and searches again; they identify themselves anew.
    QSignalSpy searches(&program.headService()->protocol(), &HeadProtocol::identificationReset);
    screen.BitBtn1Click();
    EXPECT_EQ(searches.count(), 1);
    EXPECT_FALSE(program.headService()
                     ->protocol()
                     .ServiceMemo()
                     .lines()
                     .filter(QStringLiteral("* sending reset command"))
                     .isEmpty());
    ASSERT_TRUE(waitUntil([&] { return listed(screen.HeadList) == QStringList { "72" }; }, 20000))
        << listed(screen.HeadList).join(' ').toStdString();

    // OK with "Print System Connected": the press output starts and proves its link.
    screen.findChild<QCheckBox *>(QStringLiteral("cbSystem"))->setChecked(true);
    screen.findChild<QCheckBox *>(QStringLiteral("CheckOPC"))->setChecked(true);
    screen.findChild<QLineEdit *>(QStringLiteral("eUpdateInterval"))->setText(QStringLiteral("250"));
    screen.findChild<QLineEdit *>(QStringLiteral("eMaxMemo"))->setText(QStringLiteral("60"));
    screen.btnServiceOKClick();
    EXPECT_EQ(servicePane.limit(), 60);
    EXPECT_TRUE(pipe.messages().contains(QStringLiteral("REFERESH")))
        << pipe.messages().join(' ').toStdString();
    EXPECT_TRUE(program.press().options().printSystemConnected);
    EXPECT_TRUE(program.press().connectedShown());
    // ... and the console follows the saved configuration.
    EXPECT_EQ(console->updateTimer().interval(), 250);

    // At Run a field without reference takes the colour settings' default: the density of its
    // spectral reference at its filter.
    ASSERT_TRUE(console->cycle().state().jobLoaded());
    JobRecipe::Field &field = console->job().field(1, 2);
    field.reference = 0;
    field.filter = 13; // 530 nm
    field.spectrum.clear();
    field.spectrum.addPoint(520, 0.80);
    field.spectrum.addPoint(530, 1.23);
    console->cycle().btnOKClick();
    EXPECT_TRUE(console->cycle().state().recording);
    EXPECT_EQ(console->job().field(1, 2).reference, 123);
    if (qEnvironmentVariableIsSet("TINTOR_SCREENSHOT_DIR")) {
        // The console after "Set" with the measured colours on the panels.
        screen.hide();
        const PanelSlot &cyan = console->cycle().panels().slot(1, 1);
        waitUntil(
            [&] { return cyan.buttonColour != ConsoleColours::Silver && !cyan.deviationText.isEmpty(); },
            20000);
        console->cycle().btnColorSetupClick();
        screenshot(program.mainScreen(), QStringLiteral("wiring-console-set.png"));
    }
    console->cycle().StopJob();
    screen.hide();
}

// A person who cannot see the screen tells the controls of a window apart by their names, and
// learns why a button of a screen this program does not have cannot be pressed.
TEST(ProgramWiringTest, WindowsTellTheirControlsApartAndWhyOneCannotBePressed)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    ProgramServices services;
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ASSERT_NE(program.console(), nullptr);
    ASSERT_NE(program.configuration(), nullptr);
    const struct {
        const char *window;
        QWidget *widget;
    } windows[] = {
        { "console", program.mainScreen() },
        { "configuration", &program.configuration()->screen() },
        { "recipe editor", &program.console()->recipeLink().recipeEditor().window() },
        { "job list", &program.console()->recipeLink().dialogs().jobListWindow() },
        { "service", program.serviceScreen() },
        { "strip settings", &program.console()->recipeLink().dialogs().stripSettingsWindow() },
        { "colour settings", &program.console()->recipeLink().dialogs().colourSettingsWindow() },
        { "press control", program.controlScreen() },
        { "simulation", program.simulationScreen() },
    };
    for (const auto &w : windows)
        EXPECT_EQ(sharedAccessibleNames(w.widget).join(QStringLiteral(", ")), QString()) << w.window;

    TFrmSettings &screen = program.configuration()->screen();
    TFrmRecipe &recipe = program.console()->recipeLink().recipeEditor().window();
    recipe.prepare(false);
    // Every screen the configuration opens is in the program: no button says it is missing.
    for (QAbstractButton *button : { screen.btnDetail, screen.btnControl, screen.btnSim, screen.btnSerialTest }) {
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_TRUE(button->accessibleDescription().isEmpty()) << button->objectName().toStdString();
    }
}

} // namespace
