/*
 * Checks the server's main window, TFrmMain, built over a PipeServerModel and a fake object model
 * that only counts what the window reads and calls. Widgets are reached by object name through
 * findChild, so the names here must match the window's. Timers are driven by calling their
 * handlers directly, and buttons and tray actions are pressed to check the labels, the blinking
 * data symbol, close versus shutdown, the run button and accessible names.
 */
#include "PatchValueStore.h"
#include "PipeServerModel.h"
#include "ServerObjects.h"
#include "opcserver/screens/TFrmMain.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <gtest/gtest.h>

using namespace opcserver;

namespace
{

// Stands in for the OPC object model, which the window only reads and notifies.
class CountingObjects final : public ServerCounts, public ServerControl
{
public:
    int clientCount() const override { return clients; }
    int groupCount() const override { return groups; }
    void Run() override { ++runs; }
    // Keeps each reason so tests can count shutdown notifications.
    void ShutdownClients(const QString &reason) override { reasons << reason; }

    int clients = 0;
    int groups = 0;
    int runs = 0;
    QStringList reasons;
};

class ServerWindowTest : public ::testing::Test
{
protected:
    PatchValueStore store;
    PipeServerModel model { store };
    CountingObjects objects;
    // The same object serves both as the counts the window reads and as the control it calls.
    TFrmMain window { model, objects, objects };

    // findChild returns null if no child of that type carries the name.
    template <typename T> T *child(const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
};

TEST_F(ServerWindowTest, ShowsCaptionCountsAndFolder)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tintor OPC Server " TINTOR_VERSION));
    objects.clients = 3;
    objects.groups = 7;
    // Labels change only when the timer handler runs, so the new counts show after TimerTimer and
    // not before.
    EXPECT_EQ(child<QLabel>("laClientCount")->text(), QStringLiteral("0"));
    window.TimerTimer();
    EXPECT_EQ(child<QLabel>("laClientCount")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>("laGroupCount")->text(), QStringLiteral("7"));
    EXPECT_EQ(child<QTimer>("Timer")->interval(), 500);
    EXPECT_TRUE(child<QTimer>("Timer")->isActive());
    window.setStatusFolder(QStringLiteral("/opt/tintor"));
    EXPECT_EQ(child<QLabel>("StatusBarFolder")->text(), QStringLiteral("/opt/tintor"));
}

TEST_F(ServerWindowTest, DataSymbolBlinksWithTheModel)
{
    window.show();
    QLabel *resting = child<QLabel>("ImgPrint");
    QLabel *receiving = child<QLabel>("ImgPrintCon");
    EXPECT_TRUE(resting->isVisible());
    EXPECT_FALSE(receiving->isVisible());
    // Showing the data LED swaps to the receiving image and starts a 200 ms timer; calling its
    // handler directly plays the timer firing and swaps back.
    model.ShowDataLed(true);
    EXPECT_TRUE(receiving->isVisible());
    EXPECT_TRUE(model.timerLed().isActive());
    EXPECT_EQ(model.timerLed().interval(), 200);
    model.timerLedTimer();
    EXPECT_FALSE(receiving->isVisible());
    EXPECT_TRUE(resting->isVisible());
}

TEST_F(ServerWindowTest, ClosingOnlyHidesUntilAShutdownIsRequested)
{
    QSignalSpy finished(&window, &TFrmMain::shutdownFinished);
    window.show();
    // A plain close only hides or minimises; the object model is not told and shutdownFinished is
    // not emitted.
    window.close();
    EXPECT_TRUE(objects.reasons.isEmpty());
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(!window.isVisible() || window.isMinimized());

    // The LED timer is started so the test can see that shutdown stops it.
    model.ShowDataLed(true);
    // The shutdown button tells the clients why, emits shutdownFinished once and stops both
    // timers.
    child<QPushButton>("btnShutdown")->click();
    EXPECT_EQ(objects.reasons, QStringList { QStringLiteral("Terminated by User.") });
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(child<QTimer>("Timer")->isActive());
    EXPECT_FALSE(model.timerLed().isActive());
    window.close(); // a second close notifies nobody again
    EXPECT_EQ(objects.reasons.size(), 1);
}

TEST_F(ServerWindowTest, TrayMenuShowsAndShutsDown)
{
    QMenu *menu = window.tray()->contextMenu();
    ASSERT_NE(menu, nullptr);
    // Exactly two actions, in this order: show, then shut down.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(window.tray()->toolTip(), QStringLiteral("Tintor OPC Server"));
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Show Tintor OPC Server"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("ShutDown"));
    window.hide();
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(window.isVisible());
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(window.shutdownRequested());
    EXPECT_EQ(objects.reasons.size(), 1);
}

TEST_F(ServerWindowTest, RunStartsTheServer)
{
    // The window passes every click on to Run.
    child<QPushButton>("btnRun")->click();
    child<QPushButton>("btnRun")->click();
    EXPECT_EQ(objects.runs, 2); // starting again is the object model's no-op
}

TEST_F(ServerWindowTest, WithoutATrayTheWindowStartsMinimised)
{
    // The offscreen platform offers no tray, so startInTray falls back to a minimised window.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // offscreen
    window.startInTray();
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(window.trayShown());
}

TEST_F(ServerWindowTest, EveryControlHasAnAccessibleName)
{
    // Labels and images need accessible names as well as the buttons below.
    for (const char *name : { "laClientCount", "laGroupCount", "ImgPrint", "ImgPrintCon", "StatusBarFolder" })
        EXPECT_FALSE(child<QWidget>(name)->accessibleName().isEmpty()) << name;
    for (const char *name : { "btnRun", "btnShutdown" })
        EXPECT_FALSE(child<QWidget>(name)->accessibleName().isEmpty()) << name;
}

} // namespace
