/*
 * Tests drive the settings screen end to end through a ConfigModel that reads a test database,
 * with a recording console and recording dialogs standing in for the program around it. Each
 * fixture loads English messages, attaches the console and database to the model, loads it, and
 * logs in as SERVICE in the Service group. `visit` queues the test's action on a zero-delay timer
 * and then blocks in `runVisit`, so the action runs only once the screen is shown. The tests show
 * that closing the screen by OK or Close ends the login, so a test that visits twice sets a group
 * again before the second visit. Widgets are reached either as public members or by object name
 * through `findChild`.
 */
#include "TFrmSettings.h"

#include "ConfigModel.h"
#include "ConfigTestSupport.h"
#include "ConfigurationScreen.h"
#include "LanguageTables.h"
#include "LocalPipeTransport.h"
#include "LoginSession.h"
#include "ProcessFlags.h"
#include "Settings.h"
#include "Tag.h"
#include "TfrmKeyboard.h"
#include "WindowState.h"
#include "tests/common/PipeTestServer.h"
#include "tests/press/PressTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::RecordingDialogs;

namespace
{

class TFrmSettingsTest : public ::testing::Test
{
protected:
    // The console and database have to be attached before `load()`, because loading reads through
    // them. The Service login is what lets the screen show all three top pages;
    // UserGroupSeesOnlyTheServicePage shows the narrower view of the User group.
    void SetUp() override
    {
        test::loadEnglishMessages(home.ctx.texts);
        model.setConsole(&console);
        model.setDatabase(db);
        model.load();
        home.ctx.login.user = QStringLiteral("SERVICE");
        home.ctx.login.group = QStringLiteral("Service");
    }
    void TearDown() override { home.ctx.login.clear(); }
    // One visit; `act` runs while the screen is shown.
    void visit(const std::function<void()> &act)
    {
        // The timer fires only after `runVisit` has entered its event loop, so `act` sees a shown
        // screen. The closing Cancel click is needed when `act` does not close the screen itself;
        // without it `runVisit` would never return and the test would hang. When `act` already
        // pressed OK, the screen is hidden and the click is skipped.
        QTimer::singleShot(0, &screen, [this, act] {
            act();
            if (screen.isVisible())
                screen.btnCancel->click();
        });
        screen.runVisit();
    }
    // Looking the tab up by its page widget keeps the caption check tied to the page rather than
    // to a position.
    QString tabText(QTabWidget *tabs, QWidget *page) { return tabs->tabText(tabs->indexOf(page)); }

    test::ConfigHome home;
    QSqlDatabase db = test::configDatabase();
    // This is a reference into the context's dialogs, so tests can set `answer` before a question
    // and read the `shown` log afterwards.
    RecordingDialogs &dialogs = home.ctx.dialogs;
    test::RecordingConsole console;
    ConfigModel model { home.ctx };
    FrameDialogs frameDialogs;
    // Members are built in declaration order. The model needs `home.ctx`, and the screen needs the
    // model and `frameDialogs`, so these declarations must stay below what they use.
    TFrmSettings screen { model, frameDialogs };
};

} // namespace

TEST_F(TFrmSettingsTest, PagesInOrderWithCaptionsAndTags)
{
    ASSERT_EQ(screen.PageControl->count(), 3);
    EXPECT_EQ(tabText(screen.PageControl, screen.tsUser), QStringLiteral("User"));
    EXPECT_EQ(tabText(screen.PageControl, screen.tsCustomer), QStringLiteral("Customer"));
    EXPECT_EQ(tabText(screen.PageControl, screen.tsService), QStringLiteral("Service"));
    EXPECT_EQ(TagOf(screen.tsUser), 1500);
    EXPECT_EQ(TagOf(screen.tsCustomer), 1501);
    EXPECT_EQ(TagOf(screen.tsService), 1502);
    // These are the six inner service tabs in their expected order. The last of them exists but is
    // kept hidden, as checked below.
    const QStringList service { QStringLiteral("Press configuration"), QStringLiteral("Meas. Head Location"),
        QStringLiteral("Measurement"), QStringLiteral("Miscellaneous"), QStringLiteral("Database"),
        QStringLiteral("Errors") };
    ASSERT_EQ(screen.PageControlService->count(), service.size());
    for (int i = 0; i < service.size(); ++i)
        EXPECT_EQ(screen.PageControlService->tabText(i), service[i]);
    EXPECT_FALSE(screen.PageControlService->isTabVisible(5)); // Errors: always hidden
    EXPECT_EQ(TagOf(screen.tsPrintsystem), 1503);
    EXPECT_EQ(TagOf(screen.tsExtra), 1507);
    EXPECT_EQ(screen.PageControlSystem->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(screen.PageControlSystem->tabText(3), QStringLiteral("Viscosity"));
    EXPECT_EQ(screen.pageInterface->tabText(2), QStringLiteral("OPC Data Access Server"));
    EXPECT_FALSE(screen.pageInterface->isTabVisible(1)); // Ethernet: always hidden
    EXPECT_EQ(screen.pcCustomer->tabText(0), QStringLiteral("Look && Feel"));
    EXPECT_EQ(screen.pcCustomer->tabText(1), QStringLiteral("Substrate"));

    // Each button is paired with its expected tag. Streaming the object name on failure tells
    // which button of the table broke.
    const std::pair<QPushButton *, int> buttons[]
        = { { screen.btnCancel, 1508 }, { screen.btnLog, 1509 }, { screen.btnControl, 1510 },
              { screen.btnSim, 1511 }, { screen.btnServiceOK, 1512 }, { screen.btnDetail, 1513 },
              { screen.bntDefault, 1514 }, { screen.btnNew, 1515 }, { screen.btnChange, 1516 } };
    for (const auto &[button, tag] : buttons)
        EXPECT_EQ(TagOf(button), tag) << button->objectName().toStdString();
    // As the default button, OK is the one that Enter triggers.
    EXPECT_TRUE(screen.btnServiceOK->isDefault());
    EXPECT_EQ(screen.btnCancel->text(), QStringLiteral("Close"));
}

TEST_F(TFrmSettingsTest, EveryControlExistsWithAnAccessibleName)
{
    // The first pass requires every control listed by `configControls()` to exist under its exact
    // object name and to carry an accessible name.
    for (const ConfigControl &control : configControls()) {
        QWidget *widget = screen.findChild<QWidget *>(QLatin1String(control.name));
        ASSERT_TRUE(widget) << control.name;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << control.name;
    }
    // The second pass catches operable widgets that are missing from the list but still have an
    // object name of their own.
    for (QWidget *widget : screen.findChildren<QWidget *>()) {
        const bool operated = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QTableWidget *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget);
        // Unnamed and "qt_" widgets are the inner parts of Qt's own controls.
        if (operated && !widget->objectName().startsWith(QLatin1String("qt_"))
            && !widget->objectName().isEmpty()) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }
}

TEST_F(TFrmSettingsTest, LanguageListIsOnTheLookAndFeelPage)
{
    // The language combo must sit inside the first customer tab, Look & Feel, and offer five
    // languages.
    EXPECT_TRUE(screen.pcCustomer->widget(0)->isAncestorOf(screen.cbLang));
    EXPECT_EQ(screen.cbLang->count(), 5);
    EXPECT_EQ(screen.cbLang->itemText(2), QStringLiteral("Français"));
}

TEST_F(TFrmSettingsTest, OkSavesWhatWasChosen)
{
    visit([this] {
        // cbMk index 2 is saved as a head count of 3, so the head count is the index plus one.
        screen.findChild<QComboBox *>(QStringLiteral("cbMk"))->setCurrentIndex(2);
        screen.findChild<QLineEdit *>(QStringLiteral("eUpdateInterval"))->setText(QStringLiteral("220"));
        screen.btnServiceOK->click();
    });
    Settings settings = home.ctx.settings();
    EXPECT_EQ(settings.mkcount(), 3);
    EXPECT_EQ(settings.number(QStringLiteral("Updatetimer")), 220);
    // Saving with OK resets the console exactly once, and it also ends the login.
    EXPECT_EQ(console.resets, 1);
    EXPECT_TRUE(home.ctx.login.user.isEmpty());
}

TEST_F(TFrmSettingsTest, CloseDiscardsEditsAndKeepsThePages)
{
    visit([this] {
        // A Close test: the head-count edit is thrown away, while the chosen page positions are
        // still stored.
        screen.findChild<QComboBox *>(QStringLiteral("cbMk"))->setCurrentIndex(3);
        screen.PageControl->setCurrentWidget(screen.tsService);
        screen.pcCustomer->setCurrentIndex(1);
    });
    // Nothing is written for the head count, so the model keeps its 2 heads.
    EXPECT_FALSE(home.ctx.settings().storedMkcount());
    EXPECT_EQ(model.heads(), 2);
    // tsService is the third top tab, so it is stored as pagecontrol 2; the customer tab index 1
    // is stored as it is.
    EXPECT_EQ(home.ctx.settings().pagecontrol(), 2);
    EXPECT_EQ(home.ctx.settings().pcCustomer(), 1);
    // The Close ended the login, so a group is set again for the second visit.
    home.ctx.login.group = QStringLiteral("Admin");
    visit([this] {
        EXPECT_EQ(screen.PageControl->currentWidget(), screen.tsService);
        EXPECT_EQ(screen.pcCustomer->currentIndex(), 1);
        // Index 1 shows the model's 2 heads (index = heads − 1), not the discarded index 3.
        EXPECT_EQ(screen.findChild<QComboBox *>(QStringLiteral("cbMk"))->currentIndex(), 1);
    });
}

TEST_F(TFrmSettingsTest, UserGroupSeesOnlyTheServicePage)
{
    // A plain user sees only the service page, which becomes current, and cannot add or delete
    // users.
    home.ctx.login.user = QStringLiteral("Maria");
    home.ctx.login.group = QStringLiteral("User");
    visit([this] {
        EXPECT_FALSE(screen.PageControl->isTabVisible(0));
        EXPECT_FALSE(screen.PageControl->isTabVisible(1));
        EXPECT_EQ(screen.PageControl->currentWidget(), screen.tsService);
        EXPECT_FALSE(screen.btnNew->isEnabled());
        EXPECT_FALSE(screen.btnDelete->isEnabled());
    });
}

TEST_F(TFrmSettingsTest, DensitiesOnlyHidesTheControlPages)
{
    visit([this] {
        auto *densOnly = screen.findChild<QCheckBox *>(QStringLiteral("checkDensOnly"));
        // The test data starts with "densities only" ticked, which hides system tab 1. Unticking
        // it brings tabs 1 and 3 back, while rgSolid stays disabled.
        EXPECT_TRUE(densOnly->isChecked());
        EXPECT_FALSE(screen.PageControlSystem->isTabVisible(1));
        densOnly->setChecked(false);
        EXPECT_TRUE(screen.PageControlSystem->isTabVisible(1));
        EXPECT_TRUE(screen.PageControlSystem->isTabVisible(3));
        EXPECT_FALSE(screen.findChild<QWidget *>(QStringLiteral("rgSolid"))->isEnabled());
    });
}

TEST_F(TFrmSettingsTest, PressTypeChangesTheDirectionEntries)
{
    visit([this] {
        auto *direction = screen.findChild<QComboBox *>(QStringLiteral("cbDirection"));
        EXPECT_EQ(direction->itemText(0), QStringLiteral("Clockwise"));
        // Switching the press type to index 1 replaces the rotational direction entries with
        // linear ones.
        screen.findChild<QComboBox *>(QStringLiteral("cbPressType"))->setCurrentIndex(1);
        EXPECT_EQ(direction->itemText(0), QStringLiteral("Left-Right"));
        EXPECT_EQ(direction->itemText(1), QStringLiteral("Right-Left"));
    });
}

TEST_F(TFrmSettingsTest, SubstrateCellsTurnRedWithTheMessage)
{
    visit([this] {
        // The row's cells are filled one by one, and each edit is checked as it is made. With
        // these values, column 2 is refused: it turns red and message 104 is shown as an error.
        // Column 3 stays white.
        screen.sgPaper->item(0, 1)->setText(QStringLiteral("Coated"));
        screen.sgPaper->item(0, 2)->setText(QStringLiteral("16"));
        screen.sgPaper->item(0, 3)->setText(QStringLiteral("20"));
        screen.sgPaper->item(0, 4)->setText(QStringLiteral("4"));
        EXPECT_EQ(screen.sgPaper->item(0, 2)->background().color(), QColor(Qt::red));
        EXPECT_EQ(screen.sgPaper->item(0, 3)->background().color(), QColor(Qt::white));
        EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("error: ") + home.ctx.texts.message(104)));
    });
}

TEST_F(TFrmSettingsTest, UsersPageAddsAUser)
{
    visit([this] {
        // The screen's click handlers are called directly. After OK, the user list holds exactly
        // the new user, and the confirming message 68 is logged by the time the visit ends.
        screen.PageControl->setCurrentWidget(screen.tsUser);
        screen.btnNewClick();
        EXPECT_TRUE(screen.eNewUser->isVisible());
        screen.eNewUser->setText(QStringLiteral("Maria"));
        screen.ePass1->setText(QStringLiteral("pw"));
        screen.ePass2->setText(QStringLiteral("pw"));
        screen.btnUserOKClick();
        EXPECT_EQ(screen.lBUser->count(), 1);
        EXPECT_EQ(screen.lBUser->item(0)->text(), QStringLiteral("Maria"));
    });
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("info: ") + home.ctx.texts.message(68)));
}

TEST_F(TFrmSettingsTest, WindowPositionIsKeptUnderTheWindowKey)
{
    // The position is written at close under the screen's window key, as Left and Top. Moving the
    // window afterwards and visiting again must restore the stored point.
    visit([this] { screen.move(40, 30); });
    const QString key = home.store.windowKeyPath(QStringLiteral("FrmSettings"));
    const QPoint stored(
        RegistryStore::toInt(home.store.read(RegRoot::CurrentUser, key, QStringLiteral("Left"))),
        RegistryStore::toInt(home.store.read(RegRoot::CurrentUser, key, QStringLiteral("Top"))));
    EXPECT_EQ(stored, screen.geometry().topLeft());
    screen.move(300, 200);
    visit([this, stored] { EXPECT_EQ(screen.pos(), stored); });
}

namespace
{
// This stub records each open request by name, in call order. `canOpen` accepts any name, so every
// page button is enabled.
class AllOpeners final : public ConfigScreenOpeners
{
public:
    void openStatistics() override { opened.append(QStringLiteral("statistics")); }
    void openControl() override { opened.append(QStringLiteral("control")); }
    void openSimulation() override { opened.append(QStringLiteral("simulation")); }
    void openAdvanced() override { opened.append(QStringLiteral("advanced")); }
    bool canOpen(const QString &) const override { return true; }
    QStringList opened;
};
} // namespace

TEST_F(TFrmSettingsTest, PageButtonsOpenTheirScreens)
{
    // With no openers set, the statistics button has nothing to open and stays disabled.
    visit([this] { EXPECT_FALSE(screen.btnLog->isEnabled()); }); // nothing to open
    AllOpeners openers;
    screen.setOpeners(&openers);
    visit([this] {
        screen.btnLog->click();
        screen.btnSim->click();
        screen.btnDetail->click();
    });
    // Each button maps to one opener: btnLog to statistics, btnSim to simulation and btnDetail to
    // advanced. The list follows the click order.
    EXPECT_EQ(openers.opened,
        (QStringList {
            QStringLiteral("statistics"), QStringLiteral("simulation"), QStringLiteral("advanced") }));
}

TEST_F(TFrmSettingsTest, HeadPositionsShowAssignedHeadsAndRedForHeadsNotFound)
{
    test::RecordingEffects effects;
    // The effects report serials 1201 and 1202 as found. Head 0 is assigned 1201, which is found
    // and shown in black. Head 1's serial is set straight to 999, which was not found, so it is
    // shown in red.
    effects.found = { QStringLiteral("1201"), QStringLiteral("1202") };
    model.setEffects(&effects);
    model.load();
    model.assignHead(0, QStringLiteral("1201"));
    model.headAssignment().serial[1] = QStringLiteral("999");
    visit([this] {
        EXPECT_EQ(screen.E[0]->text(), QStringLiteral("1201"));
        EXPECT_EQ(screen.E[0]->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(screen.E[1]->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_FALSE(screen.E[1]->isHidden());
        // The model has two heads, so the third field is hidden; HeadList holds one entry.
        EXPECT_TRUE(screen.E[2]->isHidden()); // two heads
        EXPECT_EQ(screen.HeadList->count(), 1);
    });
    // `effects` is a local while the model keeps a pointer to it, so the pointer is cleared before
    // the local goes out of scope.
    model.setEffects(nullptr);
}

TEST_F(TFrmSettingsTest, ChangedLanguageIsAppliedAtOnce)
{
    {
        // This is a named in-memory SQLite connection filled with the built-in language tables.
        // The inner scope drops this handle so that `removeDatabase` at the end finds no handle
        // still in use.
        QSqlDatabase lang = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbLang"));
        lang.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(lang.open());
        ASSERT_TRUE(LanguageTables::installBuiltIn(lang).ok);
    }
    // FrameConfigEffects is the real effects object. It is what makes the language change reach
    // the screen's texts during the same visit.
    FrameConfigEffects effects { home.ctx, frameDialogs };
    model.setEffects(&effects);
    visit([this] {
        screen.cbLang->setCurrentIndex(1);
        screen.btnServiceOK->click();
    });
    // cbLang index 1 is stored as language 2. After OK the captions, button text and window title
    // are already German.
    EXPECT_EQ(home.ctx.settings().language(), 2);
    EXPECT_EQ(tabText(screen.PageControl, screen.tsUser), QStringLiteral("Benutzer"));
    EXPECT_EQ(screen.btnCancel->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Tintor - ") + home.ctx.texts.message(162));
    EXPECT_EQ(screen.cbLang->currentIndex(), 1);

    // The login was ended by OK, so a group is set again before switching back to index 0,
    // English.
    home.ctx.login.group = QStringLiteral("Admin");
    visit([this] {
        screen.cbLang->setCurrentIndex(0);
        screen.btnServiceOK->click();
    });
    EXPECT_EQ(tabText(screen.PageControl, screen.tsUser), QStringLiteral("User"));
    model.setEffects(nullptr);
    // The connection is closed and then removed so that the "dbLang" name is free for any later
    // test.
    QSqlDatabase::database(QStringLiteral("dbLang")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("dbLang"));
}

TEST_F(TFrmSettingsTest, TouchScreenOpensTheKeyboardOnEditFields)
{
    // With touchscreen on, a mouse click in an edit field opens the on-screen keyboard, linked to
    // that field. The keyboard is hidden again once the visit ends.
    home.ctx.settings().setTouchscreen(true);
    TfrmKeyboard keyboard;
    frameDialogs.keyboard = &keyboard;
    visit([this, &keyboard] {
        auto *edit = screen.findChild<QLineEdit *>(QStringLiteral("eCustomer"));
        screen.PageControl->setCurrentWidget(screen.tsCustomer);
        screen.PageControlService->setCurrentWidget(screen.tsLaf);
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_TRUE(keyboard.isVisible());
        EXPECT_EQ(keyboard.Keyboard->linkedControl(), edit);
    });
    EXPECT_FALSE(keyboard.isVisible());
    // `keyboard` is a local, so the frame's pointer to it is cleared before the test returns.
    frameDialogs.keyboard = nullptr;
}

TEST_F(TFrmSettingsTest, RefusedFieldIsShownWithItsOldValueAndFocused)
{
    // A stored scan time of 25000 is loaded. The entry −1 is refused on OK, so the field goes back
    // to 25000, and the screen switches to the customer and measurement pages where the field
    // lives.
    home.ctx.settings().setEditField(QStringLiteral("eScanTime"), QStringLiteral("25000"));
    model.load();
    visit([this] {
        screen.PageControl->setCurrentWidget(screen.tsService);
        screen.findChild<QLineEdit *>(QStringLiteral("eScanTime"))->setText(QStringLiteral("-1"));
        screen.btnServiceOKClick();
    });
    EXPECT_EQ(screen.findChild<QLineEdit *>(QStringLiteral("eScanTime"))->text(), QStringLiteral("25000"));
    EXPECT_EQ(screen.PageControl->currentWidget(), screen.tsCustomer);
    EXPECT_EQ(screen.PageControlService->currentWidget(), screen.tsMeasSys);
}

TEST_F(TFrmSettingsTest, UnreadableSubstrateTableAfterCloseAsksForTheLoginOrEnds)
{
    // Dropping the Paper table makes the substrate data unreadable. Closing the screen then shows
    // message 75 and asks the program to terminate.
    QSqlQuery(db).exec(QStringLiteral("drop table Paper"));
    visit([] {});
    EXPECT_TRUE(model.paperUnreadable());
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("info: ") + home.ctx.texts.message(75)));
    EXPECT_TRUE(home.ctx.flags.terminationRequested); // no login window here: the login fails
}

TEST_F(TFrmSettingsTest, DeleteKeyClearsASubstrateRowAfterTheQuestion)
{
    // There are two substrate rows. The Delete key asks message 187 before it clears anything.
    // With a "no" answer the name stays; with "yes" column 1 of row 0 is emptied.
    QSqlQuery(db).exec(QStringLiteral("insert into Paper values ('Coated',3,8,4)"));
    QSqlQuery(db).exec(QStringLiteral("insert into Paper values ('Film',2,6,5)"));
    model.load();
    visit([this] {
        screen.sgPaper->setCurrentCell(0, 1);
        dialogs.answer = false;
        QTest::keyClick(screen.sgPaper, Qt::Key_Delete);
        EXPECT_EQ(screen.sgPaper->item(0, 1)->text(), QStringLiteral("Coated"));
        dialogs.answer = true;
        QTest::keyClick(screen.sgPaper, Qt::Key_Delete);
        EXPECT_TRUE(screen.sgPaper->item(0, 1)->text().isEmpty());
        screen.btnServiceOKClick();
    });
    // The question was asked once for each key press.
    EXPECT_EQ(dialogs.shown.count(QStringLiteral("confirm: ") + home.ctx.texts.message(187)), 2);
    // Saved without the empty row; the rows below move up.
    EXPECT_EQ(model.paper().rowCount(), 1);
    EXPECT_EQ(model.paper().cell(0, 1), QStringLiteral("Film"));
}

TEST_F(TFrmSettingsTest, ConsoleOpensTheHeadLocationPageForANewHead)
{
    // The stored page is 2, but `runVisit(true)` opens the customer page on head location anyway.
    // This needs that flag, so the visit is run by hand instead of through `visit`.
    home.ctx.settings().setPagecontrol(2);
    QTimer::singleShot(0, &screen, [this] {
        EXPECT_EQ(screen.PageControl->currentWidget(), screen.tsCustomer);
        EXPECT_EQ(screen.PageControlService->currentWidget(), screen.tsHeadLocation);
        screen.btnCancel->click();
    });
    screen.runVisit(true);
    // At close the current top page, index 1, is stored and then shown on the next visit.
    EXPECT_EQ(home.ctx.settings().pagecontrol(), 1); // stored at close
    home.ctx.login.group = QStringLiteral("Admin"); // every close ends the login
    visit([this] { EXPECT_EQ(screen.PageControl->currentIndex(), 1); });
}

// The OPC page follows the press output's link state, joined as the program joins them.
TEST_F(TFrmSettingsTest, OpcPageShowsThePressLinkAndItsLastFailure)
{
    // A pipe transport and a press sender on a unique pipe name; the sender's link and error
    // signals are wired to the screen's slots. The connection image and the error label must both
    // sit on the OPC tab, index 2.
    const QString name = test::uniquePipeName();
    SteadyPressClock clock;
    LocalPipeTransport transport(name, clock, 10000);
    PressSender press(transport, clock);
    press.setOptions(test::opcOptions());
    QObject::connect(&press, &PressSender::linkStateChanged, &screen, &TFrmSettings::showPressLink);
    QObject::connect(&press, &PressSender::errorTextChanged, &screen, &TFrmSettings::showPressError);
    EXPECT_TRUE(screen.pageInterface->widget(2)->isAncestorOf(screen.ImgPrintCon));
    EXPECT_TRUE(screen.pageInterface->widget(2)->isAncestorOf(screen.lError));

    // With no server listening, the refresh fails and the connection image stays hidden.
    press.SendRefresh(); // no server
    EXPECT_TRUE(screen.ImgPrintCon->isHidden());
    test::ScriptedPipeServer server(name, [](const QByteArray &message) {
        // The server answers "Error" to any message starting "3 2 8" and "OK" to all others. So
        // the record (3, 2, 8, …) is refused: the image hides and the label names the refusal. The
        // record (3, 2, 7, …) is accepted: the image shows again and the label is cleared.
        return message.startsWith("3 2 8") ? QByteArrayLiteral("Error") : QByteArrayLiteral("OK");
    });
    ASSERT_TRUE(server.started());
    press.SendRefresh();
    EXPECT_FALSE(screen.ImgPrintCon->isHidden());
    press.SendPressRecord(3, 2, 8, 145, -12, 1234, 65280); // refused by the server
    EXPECT_TRUE(screen.ImgPrintCon->isHidden());
    EXPECT_TRUE(screen.lError->text().contains(QStringLiteral("refused")))
        << screen.lError->text().toStdString();
    press.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    EXPECT_FALSE(screen.ImgPrintCon->isHidden());
    EXPECT_TRUE(screen.lError->text().isEmpty());
}

// Clicking "Print System Connected" or the OPC output's "Active" box asks the OPC server for a
// refresh at once, ticked or not.
TEST_F(TFrmSettingsTest, PressBoxClicksRefreshThePipe)
{
    test::RecordingEffects effects;
    model.setEffects(&effects);
    visit([&] {
        // The counter is read inside the visit, so refreshes made while the screen opens are not
        // counted. Ticking cbSystem, clicking CheckOPC and unticking cbSystem must give exactly
        // three refreshes.
        const int before = effects.pipeRefreshes;
        for (const char *name : { "cbSystem", "CheckOPC", "cbSystem" })
            screen.findChild<QCheckBox *>(QLatin1String(name))->click();
        EXPECT_EQ(effects.pipeRefreshes - before, 3);
    });
    model.setEffects(nullptr);
}
