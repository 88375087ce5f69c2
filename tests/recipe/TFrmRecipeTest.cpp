/*
 * Drives the recipe window TFrmRecipe through its widgets, on top of a full set of editor parts.
 * SetUp opens the parts and builds a RecipeEditor with a message sink that only records and a
 * console that does nothing. It then builds and prepares the form for two heads, and TearDown
 * destroys them in reverse order. Tests find controls by object name or accessible name and act
 * through clicks, keys, raw mouse events and the accessibility interface. They then check the job,
 * the editor's fields, the scan's state, the recorded messages and the screens the editor opens;
 * strip files for import are written as .vis files into the temporary home folder.
 */
#include "TFrmRecipe.h"

#include "FileRegistryStore.h"
#include "FixedWallClock.h"
#include "JobRecord.h"
#include "PaperTable.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "RecipeEditor.h"
#include "RecipeEditorParts.h"
#include "ScanFixture.h"
#include "Settings.h"
#include "StripPictureGeometry.h"
#include "StripPictureView.h"
#include "TFrmFieldInfo.h"
#include "TTinDataDm.h"
#include "Tag.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Records each message code and text instead of showing it, so tests can require that none, or a
// particular one, appeared; logged codes are dropped.
class SilentMessages final : public RecipeMessages
{
public:
    void show(int message) override { shown << message; }
    void showText(const QString &text) override { texts << text; }
    void showInformation(const QString &text) override { texts << text; }
    void log(int) override { }
    QList<int> shown;
    QStringList texts;
};

// A console whose every call does nothing and which never reports a recording.
class NoConsole final : public RecipeConsole
{
public:
    void setRepeatLength(int) override { }
    void stopAllHeads() override { }
    void showRecipeLabel(const QString &, int) override { }
    void enterReadyMode() override { }
    void colourPanelSlots() override { }
    void clearPanelSlots() override { }
    void enterNormalMode() override { }
    void rewindSimulation() override { }
    bool recording() const override { return false; }
};

// Resolves only the name "Strip 2", to strip 2, and every other name to 0; writeStripFile always
// names "Strip 2", so imported strips become strip 2.
class NameLookup final : public StripFileImport::StripLookup
{
public:
    int stripNumberOf(const QString &name) const override { return name == QLatin1String("Strip 2") ? 2 : 0; }
};

class TFrmRecipeTest : public ::testing::Test, protected RecipeEditorParts
{
protected:
    SilentMessages messages;
    NoConsole console;
    std::unique_ptr<RecipeEditor> editor;
    std::unique_ptr<TFrmRecipe> form;
    NameLookup lookup;

    void SetUp() override
    {
        // An ASSERT inside a helper only leaves the helper; the wrapper also stops SetUp when
        // opening the parts failed.
        ASSERT_NO_FATAL_FAILURE(openParts());
        scan->settings.headCount = 2;
        scan->settings.eMaxColorDelta = 0;
        editor = std::make_unique<RecipeEditor>(job, *record, *papers, *scan, messages, console);
        // The head count of two is set on both the scan's settings and the editor's config.
        editor->config.headCount = 2;
        editor->config.touchScreen = true;
        form = std::make_unique<TFrmRecipe>(RecipeScreenServices {
            *editor, *scan, job, tables, settings, messages, dm->db(), 20, true, home.path(), &lookup });
        form->prepare(false);
    }
    void TearDown() override
    {
        // The form goes first and the editor before the parts, the reverse of SetUp, since the
        // form was built on the editor and the editor on the parts.
        form.reset();
        editor.reset();
        closeParts();
    }
    // A strip file of strip "Strip 2" in the strip folder: one field per reference, field k its
    // own solid field with colour 255 x k; a CMYK job when asked.
    void writeStripFile(const QString &name, const QStringList &references, bool cmyk = false)
    {
        // Header lines: the file name, the reference count, the strip name, the CMYK flag "1" or
        // "0", then three "x" lines.
        QStringList lines { name, QString::number(references.size()), "Strip 2", cmyk ? "1" : "0", "x", "x",
            "x" };
        for (int k = 1; k <= references.size(); ++k) {
            // Each field block holds its reference as typed text (such as "1.10"), its own number
            // k, and the colour 255 * k after the "c" line.
            lines << "0" << references[k - 1] << "3" << QString::number(k) << "0"
                  << "4"
                  << "6"
                  << "c" << QString::number(255 * k);
            // p runs from 9 to 78, adding 70 lines of "0.3" to every field block.
            for (int p = 9; p < 79; ++p)
                lines << "0.3";
        }
        QFile file(QDir(home.path()).filePath(name + ".vis"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join("\n").toLatin1() + "\n");
    }
    // Chooses the strip file and pastes it onto head h's picture.
    void pasteOnto(int h)
    {
        form->findChild<QAbstractButton *>("btnLoad")->click();
        auto *list = form->importPanel()->findChild<QListWidget *>();
        ASSERT_EQ(list->count(), 1);
        // A current-row change is only signalled when the row differs. Clearing it first makes row
        // 0 a real change even on a second paste, when row 0 is still current.
        list->setCurrentRow(-1);
        list->setCurrentRow(0);
        form->findChild<QAbstractButton *>("btnPaste")->click();
        // Pictures are in head order, so head h is at index h - 1; the click at (20, 470) drops
        // the pasted strip onto it.
        auto *picture = form->findChildren<StripPictureView *>().at(h - 1);
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 470));
    }
    void shot(const QString &name)
    {
        const QByteArray folder = qgetenv("TINTOR_SCREENSHOT_DIR");
        // No screenshot folder set means the call does nothing.
        if (folder.isEmpty())
            return;
        const QString file = QDir(QString::fromLocal8Bit(folder)).filePath(name);
        // Under an X server, the whole screen is captured with the external import command after
        // the form is moved to the corner and given 300 ms to paint. Elsewhere, the form renders
        // itself into the file.
        if (qEnvironmentVariableIsSet("DISPLAY") && QGuiApplication::platformName() == "xcb") {
            // A real X server (Xvfb): the screen as the operator sees it.
            form->move(0, 0);
            QTest::qWait(300);
            QProcess::execute(
                "import", { "-display", qEnvironmentVariable("DISPLAY"), "-window", "root", file });
        } else {
            form->grab().save(file);
        }
    }
};

TEST_F(TFrmRecipeTest, WindowCarriesEveryControlWithItsTagAndName)
{
    EXPECT_EQ(form->windowTitle(), "Tintor - Recipe");
    const struct {
        const char *name;
        int tag;
    } controls[]
        = { { "btnScan", 1100 }, { "btnRecipeExit", 1101 }, { "btnNew", 1102 }, { "btnSelect", 1103 },
              { "btnDatabase", 1104 }, { "btnLoad", 1112 }, { "btnUp", 1120 }, { "btnDown", 1121 },
              { "btnEdit", 1130 }, { "btnExtra", 1140 }, { "btnFullScan", 1141 }, { "btnSelectExtra", 1142 },
              { "CheckCMYK", 1108 }, { "btnExportReferences", 1113 }, { "btnImportReferences", 1114 } };
    // Each listed control must exist and carry the tag that TagOf reads from it.
    for (const auto &c : controls) {
        QWidget *w = form->findChild<QWidget *>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(TagOf(w), c.tag) << c.name;
    }
    for (const char *name : { "eJob", "eLength", "cbPaper", "cbPreAlarm", "cbAlarm", "btnUpSet", "btnDownSet",
             "eFilter", "sgRecipe", "btnTest", "ImgLogo", "eMemo1", "eMemo5" })
        EXPECT_NE(form->findChild<QWidget *>(name), nullptr) << name;
    // Every button, line edit, combo box or table outside a list, grid or combo popup needs an
    // accessible name; a failure prints its class, object name and parent class.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractItemView *>(w->parentWidget())
            || qobject_cast<QComboBox *>(w->parentWidget()))
            continue; // parts of a grid or list
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QTableView *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
                << (w->parentWidget() ? w->parentWidget()->metaObject()->className() : "");
        }
    }
    auto *pre = form->findChild<QComboBox *>("cbPreAlarm");
    // The pre-alarm list holds 14 entries starting at "14"; the alarm list's entry at index 13 is
    // "2".
    EXPECT_EQ(pre->count(), 14);
    EXPECT_EQ(pre->itemText(0), "14");
    EXPECT_EQ(form->findChild<QComboBox *>("cbAlarm")->itemText(13), "2");
    EXPECT_EQ(form->findChild<QComboBox *>("cbPaper")->itemText(0), "Default");
}

TEST_F(TFrmRecipeTest, TypedJobNameIsFilteredAndScanAndTestShowTheirMarks)
{
    auto *eJob = form->findChild<QLineEdit *>("eJob");
    auto *eLength = form->findChild<QLineEdit *>("eLength");
    form->show();
    eJob->setFocus();
    // The job field drops the space, "/" and "!", keeping "Job7x"; the length field keeps only
    // digits, so "61x2" becomes "612".
    QTest::keyClicks(eJob, "Job 7/!x");
    EXPECT_EQ(eJob->text(), "Job7x");
    QTest::keyClicks(eLength, "61x2");
    EXPECT_EQ(eLength->text(), "612");
    editor->lengthText = eLength->text();
    form->findChild<QAbstractButton *>("btnScan")->click();
    ASSERT_TRUE(scan->scanning());
    TimerDriver timers(*scan, clock);
    // Advances the scan's timers by 900 on the test clock before any reading arrives.
    timers.runFor(900);
    // Two rounds of five fields per head: head 1 reads 350 up to 950 in steps of 150, and head 2
    // reads 1050 down to 450.
    for (int round = 0; round < 2; ++round)
        for (int f = 1; f <= 5; ++f) {
            scan->RecipeReading(reading(1, f, 200.0 + 150 * f));
            scan->RecipeReading(reading(2, f, 1200.0 - 150 * f));
        }
    // The second round ends the scan, and a label then shows the strip found, "Strip 2".
    ASSERT_FALSE(scan->scanning());
    auto labels = form->findChildren<QLabel *>();
    const bool stripShown
        = std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == "Strip 2"; });
    EXPECT_TRUE(stripShown);
    shot("recipe_after_scan.png");
    form->findChild<QAbstractButton *>("btnTest")->click();
    ASSERT_TRUE(scan->testing());
    // Five strip readings for each of the two heads end the test, after which each head shows one
    // visible "OK".
    for (int h = 1; h <= 2; ++h)
        for (int f = 1; f <= 5; ++f)
            scan->StripScanReading(h, f);
    EXPECT_FALSE(scan->testing());
    int okShown = 0;
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->text() == "OK" && l->isVisible())
            ++okShown;
    EXPECT_EQ(okShown, 2);
    shot("recipe_after_test.png");
}

// A screen reader or another assistive tool sets a field's text instead of typing it: the editor
// takes it as typed, and Scan starts with that length.
TEST_F(TFrmRecipeTest, TextPlacedByAssistiveTechnologyCountsLikeTypedText)
{
    form->show();
    auto *eLength = form->findChild<QLineEdit *>("eLength");
    auto *eJob = form->findChild<QLineEdit *>("eJob");
    // The accessibility interface sets the value directly, the way an assistive tool would, with
    // no key events.
    QAccessibleInterface *length = QAccessible::queryAccessibleInterface(eLength);
    ASSERT_NE(length, nullptr);
    length->setText(QAccessible::Value, QStringLiteral("61x2"));
    QAccessible::queryAccessibleInterface(eJob)->setText(QAccessible::Value, QStringLiteral("Job 7"));
    // The same filters apply as for typing, and the editor's texts follow without being copied
    // across.
    EXPECT_EQ(editor->lengthText, "612");
    EXPECT_EQ(eLength->text(), "612");
    EXPECT_EQ(editor->jobText, "Job7");
    form->findChild<QAbstractButton *>("btnScan")->click();
    EXPECT_TRUE(scan->scanning());
    // The streamed first() is only evaluated when the expectation fails, that is, when the list is
    // not empty.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.first();
}

TEST_F(TFrmRecipeTest, ImportListsStripFilesAndPastesOntoAHead)
{
    writeStripFile("Demo", { "1.10", "1.10" });
    // Three binary bytes under a .vis name; the list must leave them out and show only "Demo".
    QFile junk(QDir(home.path()).filePath("Junk.vis"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("\0\1\2", 3));
    junk.close();

    form->show();
    form->findChild<QAbstractButton *>("btnLoad")->click();
    ASSERT_TRUE(form->importPanel()->isVisible());
    auto *list = form->importPanel()->findChild<QListWidget *>();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Demo");
    list->setCurrentRow(0);
    form->findChild<QAbstractButton *>("btnPaste")->click();
    // Index 1 is head 2's picture.
    auto *picture = form->findChildren<StripPictureView *>().at(1);
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 470));
    // NameLookup turns "Strip 2" into strip 2, the two references give two fields, and "1.10" is
    // stored as 110.
    EXPECT_EQ(job.head(2).strip, 2);
    EXPECT_EQ(job.head(2).fieldCount, 2);
    EXPECT_EQ(job.field(2, 1).reference, 110);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(TFrmRecipeTest, StripFileWithAReferenceOutsideTheDensityRangeIsRefusedWithAMessage)
{
    writeStripFile("Wild", { "1.10", "12.5" });

    form->show();
    form->findChild<QAbstractButton *>("btnLoad")->click();
    auto *list = form->importPanel()->findChild<QListWidget *>();
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    // Selecting the file is enough to report the value 12.5 in a text message.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("12.5"))) << messages.texts[0].toStdString();
    form->findChild<QAbstractButton *>("btnPaste")->click();
    QTest::mouseClick(form->findChildren<StripPictureView *>().at(1), Qt::LeftButton, {}, QPoint(20, 470));
    EXPECT_EQ(job.head(2).strip, 0); // nothing of the file reached the job
    EXPECT_EQ(job.field(2, 1).reference, 0);
}

TEST_F(TFrmRecipeTest, HoveringAFieldShowsItsInformationBesideThePictureUntilTheMouseLeaves)
{
    form->show();
    scan->repeatLength = 5000;
    scanHeadOne(*scan, clock);
    ASSERT_FALSE(scan->scanning());
    job.field(1, 2).comment = "Second";

    namespace G = StripPictureGeometry;
    // r is the height of one field of a 5-field strip at minimum height 20.
    const double r = G::FieldHeight(5, 20);
    const int imageHeight = G::ImageHeight(20);
    // Field 1 fills the bottom r of the image, so imageHeight - 1.5r is halfway up field 2.
    form->hoverField(1, imageHeight - int(1.5 * r)); // the middle of field 2
    TFrmFieldInfo *info = form->fieldInfoWindow();
    ASSERT_TRUE(info->isVisible());
    // Row 0 of the information window holds the field number, and row 6 holds its comment.
    EXPECT_EQ(info->valueText(0), "2");
    EXPECT_EQ(info->valueText(6), "Second");
    StripPictureView *picture = form->findChildren<StripPictureView *>().first();
    // The window sits 10 pixels right of the picture's right edge, measured in form coordinates.
    EXPECT_EQ(info->x(), picture->mapTo(form.get(), QPoint(0, 0)).x() + G::PictureWidth + 10);

    // The mouse over the stripes panel outside the pictures hides it.
    QWidget *panel = form->findChild<QWidget *>("stripesPanel");
    // A move at (5, 5) on the panel itself, outside every picture.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    EXPECT_FALSE(info->isVisible());
}

TEST_F(TFrmRecipeTest, MemoEditsKeepTheJobNameCharacters)
{
    // Only the first of the five memos is shown.
    editor->config.memoVisible = { true, false, false, false, false };
    TFrmRecipe memoForm(RecipeScreenServices {
        *editor, *scan, job, tables, settings, messages, dm->db(), 20, false, home.path(), &lookup });
    memoForm.prepare(false);
    memoForm.show();
    auto *memo = memoForm.findChild<QLineEdit *>("eMemo1");
    ASSERT_TRUE(memo && memo->isVisible());
    memo->setFocus();
    // The memo filters like the job name: the space and "/" are dropped, and the editor's memo[0]
    // follows.
    QTest::keyClicks(memo, "Lot 4/7");
    EXPECT_EQ(memo->text(), "Lot47");
    EXPECT_EQ(editor->memo[0], "Lot47");
}

TEST_F(TFrmRecipeTest, ButtonsReachTheScreensOfTheOtherSubsystems)
{
    RecordingScreens screens;
    // Every screen opener records its call in order instead of opening a screen.
    editor->openers = screens.all();
    form->show();
    form->findChild<QAbstractButton *>("ImgLogo")->click();
    form->findChild<QAbstractButton *>("btnDatabase")->click();
    // Head B's strip settings button is found by its accessible name and reports head 2.
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (b->accessibleName() == "Strip settings of head B")
            b->click();

    // After a scan that found head 1: "Full scan" on the "Extra" panel, and a click on a field.
    scan->repeatLength = 5000;
    scanHeadOne(*scan, clock);
    ASSERT_FALSE(scan->scanning());
    form->findChild<QAbstractButton *>("btnExtra")->click();
    auto *fullScan = form->findChild<QAbstractButton *>("btnFullScan");
    ASSERT_TRUE(fullScan->isVisible() && fullScan->isEnabled());
    fullScan->click();
    StripPictureView *picture = form->findChildren<StripPictureView *>().first();
    // imageTop plus the image height is the picture's bottom, and half a field above that is the
    // middle of field 1.
    const int y = picture->imageTop() + StripPictureGeometry::ImageHeight(20)
        - int(0.5 * StripPictureGeometry::FieldHeight(5, 20)); // field 1
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
    // The logo, database, head B's strip button, full scan and the field click each add one entry,
    // in that order.
    EXPECT_EQ(screens.calls,
        (QStringList { "configuration", "job list", "strip settings 2", "full scan 0", "field 1/1" }));
}

// Escape and the window's close leave through "Close": the scan or test ends, its consumer mode is
// cleared and its timers stop, so nothing of it stops the heads of a run started afterwards.
TEST_F(TFrmRecipeTest, EscapeAndWindowCloseEndARunningScanOrTestThroughClose)
{
    const struct {
        const char *name;
        bool test;
        bool escape;
    } cases[] = { { "scan, Escape", false, true }, { "scan, window closed", false, false },
        { "test, Escape", true, true }, { "test, window closed", true, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case prepares and shows the form again, because the previous case closed it.
        form->prepare(false);
        form->show();
        editor->lengthText = "500";
        if (c.test) {
            // Test needs a strip on head 1, so strip 2 is set first.
            job.head(1).strip = 2;
            ASSERT_EQ(editor->Test(), 0);
            ASSERT_TRUE(modes.StripScanActive);
        } else {
            ASSERT_EQ(editor->Scan(), 0);
            ASSERT_TRUE(modes.RecipeMeasuring);
        }
        TimerDriver timers(*scan, clock);
        // Lets the run's timers work for 500 on the clock before the run is ended.
        timers.runFor(500);
        if (c.escape)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(modes.RecipeMeasuring);
        EXPECT_FALSE(modes.StripScanActive);
        EXPECT_FALSE(scan->supervisionEnabled());
        EXPECT_FALSE(scan->armingEnabled());
        EXPECT_FALSE(scan->multiTriggerEnabled());
        // Recorded stops and arms are cleared, and 40000 more on the clock must add none: any
        // timer left from the ended run would show up here.
        heads.stops.clear();
        heads.arms.clear();
        timers.runFor(40000);
        EXPECT_TRUE(heads.stops.empty()) << "a later run's heads are stopped";
        EXPECT_TRUE(heads.arms.empty());
    }
}

// A strip pasted from a strip file is the head's strip for "New", with the file's CMYK flag; pasted
// onto both heads, the second head is found equal to the first.
TEST_F(TFrmRecipeTest, PastedStripsSurviveNewWithTheirCmykFlagAndAreFoundEqual)
{
    // Raised from the fixture's 0, with which head 2 is not reported equal.
    scan->settings.eMaxColorDelta = 20;
    ASSERT_NO_FATAL_FAILURE(writeStripFile("Demo", { "1.10", "1.10" }, true));
    form->show();
    ASSERT_FALSE(editor->cmyk);
    ASSERT_NO_FATAL_FAILURE(pasteOnto(1));
    ASSERT_NO_FATAL_FAILURE(pasteOnto(2));
    EXPECT_TRUE(messages.shown.isEmpty());
    // The file's CMYK flag "1" checks the CMYK box, although the editor started without CMYK.
    EXPECT_TRUE(form->findChild<QCheckBox *>("CheckCMYK")->isChecked());
    // Head 2, pasted second with the same strip, points to head 1.
    EXPECT_EQ(job.head(2).equalStripe, 1);

    editor->jobText = "Pasted";
    editor->lengthText = "500";
    // On failure, the first message code is printed, or 0 when none was shown.
    ASSERT_EQ(editor->New(), 0) << (messages.shown.isEmpty() ? 0 : messages.shown.first());
    // After New, both heads still have the pasted strip 2 with its two fields and the reference
    // 110, and the job is CMYK.
    EXPECT_EQ(job.head(1).strip, 2);
    EXPECT_EQ(job.head(2).strip, 2);
    EXPECT_EQ(job.head(1).fieldCount, 2);
    EXPECT_EQ(job.field(1, 2).reference, 110);
    EXPECT_TRUE(job.cmyk);
}

// The pictures take the configured minimum field height: the image's bottom is in the window and a
// click at the window's bottom is on field 1.
TEST_F(TFrmRecipeTest, PicturesArePlacedFromTheConfiguredMinlength)
{
    namespace G = StripPictureGeometry;
    // The same services as the fixture's form, but with a minimum field height of 30.
    TFrmRecipe tall(RecipeScreenServices {
        *editor, *scan, job, tables, settings, messages, dm->db(), 30, false, home.path(), &lookup });
    tall.prepare(false);
    tall.show();
    const QList<StripPictureView *> pictures = tall.findChildren<StripPictureView *>();
    ASSERT_EQ(pictures.size(), 4);
    for (StripPictureView *picture : pictures)
        EXPECT_EQ(picture->imageTop(), G::BottomTop(G::ImageHeight(30)));

    RecordingScreens screens;
    editor->openers = screens.all();
    scan->repeatLength = 5000;
    scanHeadOne(*scan, clock);
    ASSERT_FALSE(scan->scanning());
    // Three pixels above the window's bottom edge falls within field 1, so only that field's
    // screen opens.
    QTest::mouseClick(pictures.first(), Qt::LeftButton, Qt::NoModifier, QPoint(20, G::WindowHeight - 3));
    EXPECT_EQ(screens.calls, QStringList { "field 1/1" });
}

// A strip longer than the window shows its arrows and "Edit": the arrows move it one field at a
// time within the drawn fields, with "Edit" off dragging moves it, and clearing the head brings
// field 1 back into view.
TEST_F(TFrmRecipeTest, LongStripScrollsWithTheArrowsAndEditAndReturnsToTheBottomWhenCleared)
{
    namespace G = StripPictureGeometry;
    form->show();
    auto *edit = form->findChild<QAbstractButton *>("btnEdit");
    EXPECT_FALSE(edit->isVisible());
    QAbstractButton *up = nullptr, *down = nullptr;
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == "Scroll head A up")
            up = b;
        if (b->accessibleName() == "Scroll head A down")
            down = b;
    }
    ASSERT_TRUE(up && down);
    job.head(1).strip = 2;
    // Forty grey fields make the strip taller than the picture, and headChanged has the form
    // redraw head 1.
    job.head(1).fieldCount = 40;
    for (int f = 1; f <= 40; ++f)
        job.field(1, f).colour = 0x808080;
    emit scan->headChanged(1);

    StripPictureView *picture = form->findChildren<StripPictureView *>().first();
    const int bottom = G::BottomTop(G::ImageHeight(20));
    // The highest top is the drawn strip's height less the visible image height.
    const int highest = G::DrawnHeight(40, 20) - G::ImageHeight(20);
    EXPECT_EQ(picture->imageTop(), bottom);
    EXPECT_TRUE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_TRUE(edit->isVisible());
    up->click();
    // Each arrow click shifts the image by 20, one field at minimum height.
    EXPECT_EQ(picture->imageTop(), bottom + 20);
    EXPECT_TRUE(down->isVisible());
    // Up is clicked until it hides at the limit; the guard of 100 stops the loop if it never
    // hides.
    for (int guard = 0; up->isVisible() && guard < 100; ++guard)
        up->click();
    EXPECT_EQ(picture->imageTop(), highest);
    down->click();
    EXPECT_EQ(picture->imageTop(), highest - 20);

    edit->click();
    // Clicking Edit turns edit mode off, and in that state a drag moves the strip.
    EXPECT_FALSE(editor->editMode);
    auto mouse = [picture](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        const QPointF at(20, y);
        QMouseEvent event(type, at, picture->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    };
    mouse(QEvent::MouseButtonPress, 200, Qt::LeftButton);
    mouse(QEvent::MouseMove, 150, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 150, Qt::NoButton);
    // Dragging from y 200 to 150 lowers the top by the 50 pixels dragged: highest - 20 - 50.
    EXPECT_EQ(picture->imageTop(), highest - 70);

    // Clearing the recipe returns the picture to the bottom, hides the arrows and Edit, and turns
    // edit mode back on.
    scan->ResetRecipe();
    EXPECT_EQ(picture->imageTop(), bottom);
    EXPECT_FALSE(up->isVisible());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(editor->editMode);
}

} // namespace
