/*
 * Checks the dialog layout rules as plain functions, then the Qt windows that follow them: the
 * information box, the confirmation box, the on-screen keyboard and the progress window. The modal
 * tests queue a zero-delay single-shot timer before showing a box. Its lambda then runs inside the
 * modal loop, records what is visible and clicks a button to end the loop. The keyboard tests put
 * a line edit on a 1024 by 768 widget standing for the screen and check where the keyboard goes
 * and what it types. The last test is skipped where no window frame is drawn.
 */
#include "DialogRules.h"
#include "TFrmConfirm.h"
#include "TFrmInfo.h"
#include "TFrmProgress.h"
#include "TfrmKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tintor;

TEST(DialogRules, InformationBoxShowRules)
{
    struct Case {
        int window, left, width;
        InfoStyle style;
        int expectedWidth;
        bool error, ok;
    };
    // With left 99, label width 335 ends at 434, inside 453, so the width stays. Width 400 ends at
    // 499, and 499 + 20 = 519. The header is always the width less 4.
    const Case cases[] = {
        { 453, 99, 335, InfoStyle::Information, 453, false, true },
        { 453, 99, 335, InfoStyle::Error, 453, true, true },
        { 453, 99, 335, InfoStyle::Wait, 453, false, false },
        { 453, 99, 400, InfoStyle::Information, 519, false, true }, // label beyond the window: edge + 20
        { 453, 99, 354, InfoStyle::Error, 453, true, true }, // right edge 453 is not beyond
    };
    for (const Case &c : cases) {
        const InfoBoxLayout layout = InfoBoxShowLayout(c.window, c.left, c.width, c.style);
        EXPECT_EQ(layout.width, c.expectedWidth) << c.width;
        EXPECT_EQ(layout.errorSymbol, c.error);
        EXPECT_EQ(layout.okVisible, c.ok);
        EXPECT_EQ(layout.headerWidth, c.expectedWidth - 4);
    }
}

TEST(DialogRules, ConfirmationWidthAndKeyboardGeometry)
{
    // Left plus label plus 20, at least 432: 115 + 297 + 20 = 432, 115 + 298 + 20 = 433.
    EXPECT_EQ(ConfirmBoxWidth(115, 100), 432);
    EXPECT_EQ(ConfirmBoxWidth(115, 297), 432);
    EXPECT_EQ(ConfirmBoxWidth(115, 298), 433);
    EXPECT_EQ(ConfirmBoxWidth(115, 500), 635);

    // The size scales 1024 by 320 by the percent. 67 gives 686.08 and 214.4, cut to 686 and 214,
    // while 33 and 101 fall back to full size.
    const std::pair<int, QSize> sizes[] = { { 100, { 1024, 320 } }, { 50, { 512, 160 } },
        { 75, { 768, 240 } }, { 33, { 1024, 320 } }, { 101, { 1024, 320 } }, { 67, { 686, 214 } } };
    for (const auto &[percent, size] : sizes)
        EXPECT_EQ(KeyboardWindowSize(percent), size) << percent;

    const QSize keyboard(1024, 320);
    // Centred at the bottom while the field is high on the screen ...
    EXPECT_EQ(KeyboardPosition({ 300, 100 }, { 200, 30 }, keyboard), QPoint(0, 448));
    // ... at the top when the field under the mouse is low.
    EXPECT_EQ(KeyboardPosition({ 300, 600 }, { 200, 30 }, keyboard), QPoint(0, 0));
    // The field's rectangle from the cursor reaching into the keyboard counts.
    EXPECT_EQ(KeyboardPosition({ 300, 418 }, { 200, 30 }, keyboard), QPoint(0, 448)); // last row 447
    EXPECT_EQ(KeyboardPosition({ 300, 419 }, { 200, 30 }, keyboard), QPoint(0, 0)); // last row 448
    const QSize small(512, 160);
    // The small keyboard spans x 256 to 767. A field at x 10 to 109 does not reach it, so the
    // keyboard stays at the bottom even though the field is low. At x 300 the two meet and the
    // keyboard goes to the top.
    EXPECT_EQ(KeyboardPosition({ 10, 700 }, { 100, 30 }, small), QPoint(256, 608)) << "beside the keyboard";
    EXPECT_EQ(KeyboardPosition({ 300, 700 }, { 100, 30 }, small), QPoint(256, 0));
}

TEST(DialogRules, ProgressPercentRoundsHalvesToEven)
{
    // Halves go to the even neighbour: 1/8 = 12.5 gives 12, 3/8 = 37.5 gives 38, 1/200 = 0.5 gives
    // 0, 3/200 = 1.5 gives 2. A count of 0 gives 0.
    const std::tuple<int, int, int> cases[]
        = { { 0, 10, 0 }, { 1, 8, 12 }, { 3, 8, 38 }, { 5, 8, 62 }, { 7, 8, 88 }, { 1, 3, 33 }, { 2, 3, 67 },
              { 10, 10, 100 }, { 1, 200, 0 }, { 3, 200, 2 }, { 5, 0, 0 } };
    for (const auto &[step, count, percent] : cases)
        EXPECT_EQ(ProgressPercent(step, count), percent) << step << "/" << count;
}

TEST(InformationBox, WaitStyleDoesNotBlockAndNextInformationShowsOkAgain)
{
    TFrmInfo box;
    box.showWait(QStringLiteral("Working ..."));
    EXPECT_TRUE(box.isVisible()) << "the caller carries on with the box up";
    EXPECT_FALSE(box.btnOk->isVisible());
    box.lAdditional->setText(QStringLiteral("PDF"));
    box.hide();

    bool okShown = false, infoSymbol = false;
    // The timer fires inside showModal's loop; the click ends it.
    QTimer::singleShot(0, [&] {
        okShown = box.btnOk->isVisible();
        infoSymbol = box.ImgInfo->isVisible() && !box.ImgError->isVisible();
        box.btnOk->click();
    });
    box.showModal(QStringLiteral("Done"), InfoStyle::Information);
    EXPECT_TRUE(okShown);
    EXPECT_TRUE(infoSymbol);
    EXPECT_FALSE(box.isVisible());

    bool errorSymbol = false;
    QTimer::singleShot(0, [&] {
        errorSymbol = box.ImgError->isVisible() && !box.ImgInfo->isVisible();
        box.btnOk->click();
    });
    box.showModal(QStringLiteral("Failed"), InfoStyle::Error);
    EXPECT_TRUE(errorSymbol);
    // After the error box the width is 453 again and the header 449, its width less 4.
    EXPECT_EQ(box.width(), 453);
    EXPECT_EQ(box.ImgTop->width(), 449);
}

TEST(ConfirmationBox, LongQuestionWidensTheBoxShortOneDoesNot)
{
    TFrmConfirm box;
    int shortWidth = 0, longWidth = 0;
    // A short question keeps the minimum 432. The long one widens the box to the label's right
    // edge plus 20.
    QTimer::singleShot(0, [&] {
        shortWidth = box.width();
        box.btnOk->click();
    });
    EXPECT_TRUE(box.ask(QStringLiteral("Delete?")));
    QTimer::singleShot(0, [&] {
        longWidth = box.width();
        box.btnCancel->click();
    });
    EXPECT_FALSE(box.ask(QStringLiteral("Take the lost heads out of supervision now and for good?")));
    EXPECT_EQ(shortWidth, 432);
    EXPECT_GT(box.lInfo->width(), 297);
    EXPECT_EQ(longWidth, box.lInfo->x() + box.lInfo->width() + 20);
    EXPECT_EQ(box.ImgTop->width(), longWidth - 4);
}

TEST(OnScreenKeyboard, TypesIntoTheLinkedFieldShiftLockAndEnterCloses)
{
    TfrmKeyboard keyboard;
    keyboard.applySize(50);
    EXPECT_EQ(keyboard.size(), QSize(512, 160));

    QWidget screen;
    screen.setGeometry(0, 0, 1024, 768);
    auto *field = new QLineEdit(&screen);
    field->setGeometry(100, 650, 200, 30);
    screen.show();

    keyboard.Keyboard->setLinkedControl(field);
    keyboard.Keyboard->setShiftLock(true);
    // The point five pixels into a field at y 650 is low on the screen.
    keyboard.PlaceKeyboard(field->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(keyboard.Keyboard->shiftLock()) << "placing switches the shift lock off";
    EXPECT_EQ(keyboard.pos().y(), 0) << "a low field puts the keyboard at the top";
    keyboard.show();

    // The 'a' is typed first. The shifted B that follows is removed by Backspace, so "a7" shows
    // that the button click typed exactly one character.
    keyboard.Keyboard->pressCharacter(QChar('a'));
    keyboard.Keyboard->pressSpecial(TouchKeyboard::SpecialKey::ShiftLock);
    EXPECT_TRUE(keyboard.Keyboard->shiftLock());
    // Key buttons type the shifted character while the lock is on.
    for (QToolButton *button : keyboard.Keyboard->findChildren<QToolButton *>())
        if (button->text() == QLatin1String("B"))
            button->click();
    keyboard.Keyboard->pressSpecial(TouchKeyboard::SpecialKey::Backspace);
    keyboard.Keyboard->pressCharacter(QChar('7'));
    EXPECT_EQ(field->text(), QStringLiteral("a7"));
    EXPECT_TRUE(keyboard.isVisible());

    keyboard.Keyboard->pressSpecial(TouchKeyboard::SpecialKey::Enter);
    EXPECT_FALSE(keyboard.isVisible());

    // Losing activation closes it as well.
    keyboard.show();
    // The event is sent straight to the keyboard, as losing activation would deliver it.
    QEvent deactivated(QEvent::ActivationChange);
    QApplication::sendEvent(&keyboard, &deactivated);
    EXPECT_FALSE(keyboard.isVisible());

    // A field high on the screen keeps the keyboard at the bottom.
    field->move(100, 100);
    keyboard.PlaceKeyboard(field->mapToGlobal(QPoint(5, 5)));
    // The field at y 100 sends the small keyboard to the bottom, centred: (256, 608).
    EXPECT_EQ(keyboard.pos(), QPoint(256, 608));
}

TEST(OnScreenKeyboard, CanBePressedWhileAModalWindowIsUp)
{
    // Both windows are made on the heap and freed by hand, so the test can see whether the
    // keyboard outlives the dialog.
    auto *keyboard = new TfrmKeyboard;
    keyboard->applySize(100);
    auto *login = new QDialog;
    login->setWindowModality(Qt::ApplicationModal);
    auto *field = new QLineEdit(login);
    login->show();
    ASSERT_EQ(QApplication::activeModalWidget(), login);

    keyboard->showFor(field);
    QToolButton *key = nullptr;
    for (QToolButton *button : keyboard->Keyboard->findChildren<QToolButton *>())
        if (button->text() == QLatin1String("q"))
            key = button;
    ASSERT_NE(key, nullptr);
    // A press as the window system delivers it, so modal blocking applies.
    QWindow *window = keyboard->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = key->mapTo(keyboard, key->rect().center());
    // The click goes through the QWindow rather than to the button. Application modality therefore
    // applies, and "q" in the field shows the keyboard is not blocked.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(field->text(), QStringLiteral("q"));

    // The keyboard stays the program's own when the modal window goes.
    keyboard->hide();
    // The QPointer turns null if the keyboard dies with the dialog; it must stay set.
    const QPointer<TfrmKeyboard> alive(keyboard);
    delete login;
    ASSERT_FALSE(alive.isNull());
    delete keyboard;
}

TEST(ProgressWindow, CancelStopsTheLoopAfterTheCurrentStep)
{
    TFrmProgress progress;
    // An empty job name shows as "not found".
    progress.begin(QString());
    EXPECT_EQ(progress.lOJob->text(), QStringLiteral("not found"));
    int stepsDone = 0;
    for (int step = 1; step <= 10; ++step) {
        ++stepsDone;
        // stepDone(4, 10) then returns false, so the loop ends after four steps with the bar at
        // 40.
        if (step == 4)
            progress.btnDelete->click(); // the operator cancels during step 4
        if (!progress.stepDone(step, 10))
            break;
    }
    EXPECT_EQ(stepsDone, 4);
    EXPECT_EQ(progress.ProgressBar->value(), 40);
    EXPECT_TRUE(progress.isVisible()) << "Cancel does not close the window";
    EXPECT_TRUE(progress.cancelRequested());
    TFrmProgress other;
    EXPECT_FALSE(other.cancelRequested()) << "the flag is the window's own";
    // finish clears the flag, hides the window and leaves no override cursor set.
    progress.finish();
    EXPECT_FALSE(progress.cancelRequested());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Under a window manager the keyboard's title bar and borders count: the window set to 1024 x 320
// is that big with its frame and stays inside the 1024 x 768 screen.
TEST(OnScreenKeyboard, SizedAndPlacedByItsOuterFrame)
{
    TfrmKeyboard keyboard;
    keyboard.applySize(100);
    QWidget screen;
    screen.setGeometry(0, 0, 1024, 768);
    auto *field = new QLineEdit(&screen);
    field->setGeometry(600, 100, 200, 30);
    screen.show();
    keyboard.showFor(field);
    QCoreApplication::processEvents();
    const QRect frame = keyboard.frameGeometry();
    // Equal frame and client sizes mean there are no decorations to account for.
    if (frame.size() == keyboard.geometry().size())
        GTEST_SKIP() << "this platform draws no window frame";
    EXPECT_EQ(frame.size(), QSize(1024, 320));
    // The frame's top is 768 - 320 = 448, so its last row is 767.
    EXPECT_EQ(frame.topLeft(), QPoint(0, 448));
    EXPECT_EQ(frame.bottom(), 767);
    keyboard.close();
}
