/*
 * Drives the program's real windows (splash, login, main window, information and confirmation
 * boxes, keyboard, progress) in gtest cases, each with its own TempHome and ScreenParts from the
 * test support. Dialogs that block in exec() are worked from a zero-delay QTimer callback queued
 * just before exec(), because that callback only runs once the dialog's own event loop has
 * started. Texts come from small per-test language databases applied with LanguageLoader. Cases
 * that switch to language 2 switch back to language 1 before they end.
 */
#include "FrameTestSupport.h"
#include "GeneralRoutines.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "LoginSession.h"
#include "LoginSettings.h"
#include "ProcessFlags.h"
#include "Settings.h"
#include "TFrmConfirm.h"
#include "TFrmInfo.h"
#include "TFrmMain.h"
#include "TFrmPass.h"
#include "TFrmProgress.h"
#include "TTinDataDm.h"
#include "Tag.h"
#include "TestSupport.h"
#include "TfrmKeyboard.h"
#include "TfrmSplash.h"
#include "WheelToArrowFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tintor;

TEST(Splash, StartUpShowsThreePartVersionAboutShowsFourPartAndOk)
{
    // showAs(0) and showAs(1) differ in how many version parts they show. 0 gives
    // programVersionText(3), whose text has two dots, and keeps the close button hidden. 1 gives
    // four parts and three dots, and shows the close button, which carries tag 4007 and hides the
    // splash when clicked.
    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(634, 364));
    splash.showAs(0);
    EXPECT_EQ(splash.lVersion->text(), programVersionText(3));
    EXPECT_FALSE(splash.btnClose->isVisible());
    EXPECT_EQ(splash.lVersion->text().count(QLatin1Char('.')), 2);
    splash.hide();
    splash.showAs(1);
    EXPECT_EQ(splash.lVersion->text(), programVersionText(4));
    EXPECT_EQ(splash.lVersion->text().count(QLatin1Char('.')), 3);
    EXPECT_TRUE(splash.btnClose->isVisible());
    EXPECT_EQ(TagOf(splash.btnClose), 4007);
    splash.btnClose->click();
    EXPECT_FALSE(splash.isVisible());
    // The version text has one dot fewer than it has parts, so two parts give one dot.
    EXPECT_EQ(programVersionText(2).count(QLatin1Char('.')), 1);
}

TEST(LoginWindow, WrongLoginStaysOpenRightLoginSetsUserAndGroup)
{
    test::TempHome home;
    test::ScreenParts parts;
    test::RecordingDialogs &dialogs = parts.ctx.dialogs;
    // Language 1 fills ctx.texts, so message(63) below has a real text to compare the shown error
    // with.
    LanguageLoader::apply(parts.ctx.texts, 1, test::languageDatabase(QStringLiteral("loginLang")), {});
    // The stored user is what the login must show on opening; after a successful login it is
    // replaced by the user that logged in.
    parts.ctx.settings().setUser(QStringLiteral("remembered"));
    // The user table of a real data database, with one administrator.
    TTinDataDm data(parts.ctx);
    ASSERT_TRUE(data.create()) << data.lastError().toStdString();
    // Stores user Admin with password Secret in group Admin. The save must set the outcome's
    // refresh flag before the dialog is tried.
    const UserAccounts::Outcome added = MakeUserAccounts(parts.ctx.settings())
                                            .save(QStringLiteral("Admin"), QStringLiteral("Secret"),
                                                QStringLiteral("Secret"), QStringLiteral("Admin"), false);
    ASSERT_TRUE(added.refresh);
    TFrmPass login(parts.ctx, parts.dialogs);
    // Clearing the login first ensures the user and group checked after exec() were set by this
    // dialog.
    parts.ctx.login.clear();
    int result = -1;
    // The first try uses admin/secret and is refused, and the window stays open. The second uses
    // admin/Secret and is accepted although the stored name is Admin. So the password is compared
    // case-sensitively here, while the user name is not.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(login.eUser->text(), QStringLiteral("remembered"));
        EXPECT_TRUE(login.ePassword->text().isEmpty());
        EXPECT_EQ(login.ePassword->echoMode(), QLineEdit::Password);
        login.eUser->setText(QStringLiteral("admin"));
        login.ePassword->setText(QStringLiteral("secret"));
        login.btnOk->click();
        EXPECT_TRUE(login.isVisible()) << "a wrong password keeps the window open";
        login.ePassword->setText(QStringLiteral("Secret"));
        login.btnOk->click();
    });
    result = login.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // Only the refused try shows a dialog: one error carrying message 63.
    EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("error: ") + parts.ctx.texts.message(63) });
    // The user is kept as typed ("admin"), while the group comes from the stored account
    // ("Admin").
    EXPECT_EQ(parts.ctx.login.user, QStringLiteral("admin"));
    EXPECT_EQ(parts.ctx.login.group, QStringLiteral("Admin"));
    EXPECT_EQ(parts.ctx.settings().user(), QStringLiteral("admin"))
        << "the user field is kept for the next login";

    // The same dialog can be run again. Cancel gives Rejected, and the login is cleared so later
    // tests start without a user.
    QTimer::singleShot(0, [&] { login.btnCancel->click(); });
    EXPECT_EQ(login.exec(), QDialog::Rejected);
    parts.ctx.login.clear();
}

TEST(LoginWindow, TouchKeyboardOpensOnEnteringThePasswordNotOnReactivation)
{
    test::TempHome home;
    test::ScreenParts parts;
    // With touchscreen mode on and this keyboard handed to the login through parts.dialogs, a
    // focus-in on the password field decides whether the keyboard shows.
    parts.ctx.settings().setTouchscreen(true);
    TfrmKeyboard keyboard;
    parts.dialogs.keyboard = &keyboard;
    TFrmPass login(parts.ctx, parts.dialogs);
    login.show();
    struct Case {
        Qt::FocusReason reason;
        bool opens;
    };
    // Tab and mouse focus open the keyboard, while ActiveWindowFocusReason leaves it hidden.
    // Hiding it at the start of each case keeps one case's result from carrying into the next.
    for (const Case c : { Case { Qt::TabFocusReason, true }, Case { Qt::MouseFocusReason, true },
             Case { Qt::ActiveWindowFocusReason, false } }) {
        keyboard.hide();
        // The focus event is sent straight to the field instead of calling setFocus, so the reason
        // seen is exactly the one under test.
        QFocusEvent entered(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(login.ePassword, &entered);
        EXPECT_EQ(keyboard.isVisible(), c.opens) << c.reason;
    }
    keyboard.hide();
    login.hide();
}

TEST(WheelToArrowFilter, WheelOverRegisteredGridBecomesArrowKeys)
{
    QWidget window;
    auto *grid = new QTableWidget(10, 2, &window);
    auto *other = new QLineEdit(&window);
    window.show();
    // Focus changes arrive through the event loop, so the test waits until Qt reports the grid as
    // focus widget before installing the filter.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == grid; }));

    // The window and the grid are registered with the filter, which is installed on the whole
    // application. The line edit is not registered, so it is the control case.
    WheelToArrowFilter filter;
    filter.addWindow(&window);
    filter.addGrid(grid);
    qApp->installEventFilter(&filter);

    QList<int> keys;
    // Records the key of every key press reaching the grid or the line edit, and returns false so
    // the key still goes on to the widget.
    struct KeyRecorder : QObject {
        QList<int> *keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys->append(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } recorder;
    recorder.keys = &keys;
    grid->installEventFilter(&recorder);
    other->installEventFilter(&recorder);

    auto wheel = [](QWidget *target, int delta) {
        // Only the vertical angle delta is set; 120 is one standard wheel notch.
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(grid, -120); // towards the user
    // A positive delta gives Up, while both a negative and a zero delta give Down, so only
    // strictly positive deltas move up.
    wheel(grid, 120);
    wheel(grid, 0);
    EXPECT_EQ(keys, (QList<int> { Qt::Key_Down, Qt::Key_Up, Qt::Key_Down }));

    keys.clear();
    other->setFocus();
    test::waitUntil([&] { return QApplication::focusWidget() == other; });
    wheel(other, -120);
    EXPECT_TRUE(keys.isEmpty()) << "other controls keep their wheel";
    // The filter was installed on qApp, so it is removed here to keep it out of later tests.
    qApp->removeEventFilter(&filter);
}

TEST(MainWindow, CreationSetsConfigurationRequiredFromHeadCount)
{
    test::TempHome home;
    test::ScreenParts parts;
    // Cases run in order and an empty entry writes nothing, so the first case sees Mkcount still
    // unset. Unset, 0 and 5 require configuration; 1 and 4 do not.
    for (const auto &[stored, required] :
        { std::pair { "", true }, { "0", true }, { "5", true }, { "1", false }, { "4", false } }) {
        if (*stored)
            parts.ctx.settings().setText(QStringLiteral("Mkcount"), QString::fromLatin1(stored));
        // Flags are reset before each construction so the flag read afterwards comes from that
        // window alone. They are reset again after the loop so later tests start clear.
        parts.ctx.flags = ProcessFlags {};
        TFrmMain main(parts.ctx, parts.dialogs, parts.shutdown, parts.commands);
        EXPECT_EQ(parts.ctx.flags.configurationRequired, required) << stored;
        EXPECT_EQ(main.size(), QSize(1024, 768));
        EXPECT_EQ(main.windowTitle(), QStringLiteral("Nexoscan"));
    }
    parts.ctx.flags = ProcessFlags {};
}

// Renders every screen of this part to PNG files when TINTOR_SCREENSHOTS names a folder, for
// looking at them; always checks that they render.
TEST(Screens, RenderForInspection)
{
    test::TempHome home;
    test::ScreenParts parts;
    // Language 2 is applied so the pictures show translated texts; the test ends by returning to
    // language 1.
    LanguageLoader::apply(parts.ctx.texts, 2, test::languageDatabase(QStringLiteral("shotLang")), {});
    const QString folder = qEnvironmentVariable("TINTOR_SCREENSHOTS");
    // A null pixmap fails the case for that screen. A file named after the screen is written only
    // when the folder is set.
    auto save = [&](QWidget &widget, const char *name) {
        const QPixmap picture = widget.grab();
        EXPECT_FALSE(picture.isNull()) << name;
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    TfrmSplash splash;
    splash.showAs(1);
    save(splash, "splash");
    TFrmMain main(parts.ctx, parts.dialogs, parts.shutdown, parts.commands);
    LanguageLoader::applyControlTexts({}, { &main });
    save(main, "main");
    TFrmInfo info;
    info.setStyle(InfoStyle::Error);
    info.lInfo->setText(parts.ctx.texts.message(85));
    info.show();
    save(info, "info-error");
    info.hide();
    TFrmConfirm confirm;
    confirm.lInfo->setText(parts.ctx.texts.message(170));
    confirm.show();
    save(confirm, "confirm");
    confirm.hide();
    TfrmKeyboard keyboard;
    keyboard.applySize(100);
    keyboard.show();
    save(keyboard, "keyboard");
    TFrmPass login(parts.ctx, parts.dialogs);
    // Applying again with login and confirm as roots sets those windows' tagged captions, which
    // the earlier calls with empty root lists did not touch.
    LanguageLoader::apply(
        parts.ctx.texts, 2, test::languageDatabase(QStringLiteral("shotLang")), { &login, &confirm });
    save(login, "login");
    TFrmProgress progress;
    progress.begin(QStringLiteral("Job 4711"));
    // Three of eight steps are reported done before the progress window is grabbed.
    progress.stepDone(3, 8);
    save(progress, "progress");
    progress.finish();
    LanguageLoader::apply(parts.ctx.texts, 1, test::languageDatabase(QStringLiteral("shotLang")), {});
}

// English -> Deutsch -> English on the real screens gives back every tagged caption and hint.
TEST(Screens, LanguageRoundTripRestoresEveryTaggedCaption)
{
    test::TempHome home;
    test::ScreenParts parts;
    QSqlDatabase db = test::languageDatabase(QStringLiteral("roundTripLang"));
    TFrmMain main(parts.ctx, parts.dialogs, parts.shutdown, parts.commands);
    TFrmPass login(parts.ctx, parts.dialogs);
    TFrmInfo info;
    TFrmConfirm confirm;
    TfrmSplash splash;
    const QList<QObject *> roots { &main, &login, &info, &confirm, &splash };
    // Walks every descendant of each root and keeps only tagged objects: labels as their text,
    // buttons as text, a bar and the tooltip. Other tagged objects are skipped. The walk order is
    // the same on each call, so two snapshots compare entry by entry.
    auto snapshot = [&] {
        QStringList texts;
        for (QObject *root : roots)
            for (QObject *object : root->findChildren<QObject *>())
                if (TagOf(object) != 0) {
                    if (auto *label = qobject_cast<QLabel *>(object))
                        texts.append(label->text());
                    else if (auto *button = qobject_cast<QAbstractButton *>(object))
                        texts.append(button->text() + QLatin1Char('|') + button->toolTip());
                }
        return texts;
    };
    ASSERT_EQ(LanguageLoader::apply(parts.ctx.texts, 1, db, roots).failure, LanguageLoader::Failure::None);
    const QStringList english = snapshot();
    // At least ten tagged captions must be found, so the comparisons below cannot pass on empty
    // windows.
    EXPECT_GE(english.size(), 10);
    ASSERT_EQ(LanguageLoader::apply(parts.ctx.texts, 2, db, roots).failure, LanguageLoader::Failure::None);
    const QStringList deutsch = snapshot();
    int changed = 0;
    // Counts entries that differ at the same index, each true comparison adding one; at least
    // eight must differ.
    for (qsizetype i = 0; i < english.size(); ++i)
        changed += english[i] != deutsch[i];
    EXPECT_GE(changed, 8);
    EXPECT_EQ(login.lUser->text(), QStringLiteral("Benutzer"));
    EXPECT_EQ(main.btnClose->text(), QStringLiteral("Beenden"));
    // Going back to language 1 must restore exactly the first snapshot, which also leaves the
    // process on language 1.
    ASSERT_EQ(LanguageLoader::apply(parts.ctx.texts, 1, db, roots).failure, LanguageLoader::Failure::None);
    EXPECT_EQ(snapshot(), english);
}
