// The screens the recipe editor opens, in the program as it is composed for the operator: the job
// list behind "Database", the strip settings under each strip picture and the colour settings of a
// field, on the demo data in a fresh program folder.
#include "ConsoleAssembly.h"
#include "JobLog.h"
#include "MemoLabels.h"
#include "ProgramServices.h"
#include "RecipeDialogs.h"
#include "RecipeEditorAssembly.h"
#include "Settings.h"
#include "TFrmColorSettings.h"
#include "TFrmJobList.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TFrmStripSetting.h"
#include "TestSupport.h"
#include "TfrmKeyboard.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/Screenshot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Runs the steps on the modal window of that type once its loop runs; false when none came up.
template <typename Window> void whenModal(bool &seen, std::function<void(Window &)> steps)
{
    // A zero-delay single shot runs at the next turn of an event loop, which is the modal window's
    // own loop once the caller's following click opens it. Call this before that click. The lambda
    // keeps a reference to seen, so seen must outlive the window. A nested whenModal inside steps
    // schedules the next modal window the same way.
    QTimer::singleShot(0, [&seen, steps] {
        // activeModalWidget gives the topmost modal window; if it is of another type the cast
        // yields null, seen becomes false and steps are skipped.
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        seen = window != nullptr;
        if (window)
            steps(*window);
    });
}

// Collects the display text of column c for every row, top to bottom.
QStringList column(const QAbstractItemModel *model, int c)
{
    QStringList values;
    // A null model gives an empty list rather than a crash.
    for (int r = 0; model && r < model->rowCount(); ++r)
        values << model->index(r, c).data().toString();
    return values;
}

// Environment variables for the program's start, restored afterwards.
class ScopedVariable
{
public:
    // The old value and whether it was set at all are taken in the initialiser list, before
    // qputenv overwrites them. This lets the destructor tell an unset variable from an empty one.
    ScopedVariable(const char *name, const QString &value)
        : name_(name)
        , old_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable()
    {
        // A variable that was unset before is removed again, not left set to an empty value.
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *name_;
    QByteArray old_;
    bool wasSet_;
};

// Returns the first tool button anywhere under the window whose accessible name matches exactly,
// or nullptr when none does.
QToolButton *buttonNamed(QWidget &window, const QString &accessibleName)
{
    for (QToolButton *b : window.findChildren<QToolButton *>())
        if (b->accessibleName() == accessibleName)
            return b;
    return nullptr;
}

// The job list with the on-screen keyboard over it, drawn by Qt one over the other, without
// activating the list (which would close the keyboard).
void keyboardShot(QWidget &list, QWidget &keyboard, const QString &name)
{
    // Without TINTOR_SCREENSHOT_DIR nothing is drawn or saved.
    const QString folder = qEnvironmentVariable("TINTOR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // The predicate is never true, so this always takes the full 500 ms before the grab.
    waitUntil([] { return false; }, 500);
    QPixmap picture = list.grab();
    QPainter painter(&picture);
    // Both positions are those of top-level windows, so their difference puts the keyboard in the
    // list picture's coordinates. For example, a list at (100, 50) and a keyboard at (150, 300)
    // draw the keyboard at (50, 250); any part beyond the list's picture is cut off.
    painter.drawPixmap(keyboard.pos() - list.pos(), keyboard.grab());
    painter.end();
    picture.save(QDir(folder).filePath(name));
}

// The TempHome member is built before SetUp runs, so the demo data goes into the fresh home. A
// failed ASSERT in SetUp ends the test before its body.
class RecipeDialogsProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    }
    TempHome home;
};

TEST_F(RecipeDialogsProgramTest, DatabaseListsTheStoredJobsAndAFavouriteMarkedThereIsOffered)
{
    ProgramServices services;
    services.context().settings().setJobselection(1); // the editor offers the favourites
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ASSERT_NE(program.console(), nullptr);

    bool editorSeen = false, listSeen = false;
    QStringList favouritesBefore, listed, favouritesAfter;
    QString caption, memoFilter;
    // These steps run inside the editor's loop, and the expectations after the start click read
    // what they stored. The list's steps are scheduled before the Database click that opens the
    // list.
    whenModal<TFrmRecipe>(editorSeen, [&](TFrmRecipe &editor) {
        auto *grid = editor.findChild<QTableView *>(QStringLiteral("sgRecipe"));
        // The favourites column of the editor's grid before anything is marked.
        favouritesBefore = column(grid->model(), 1);
        whenModal<TFrmJobList>(listSeen, [&](TFrmJobList &list) {
            auto *jobs = list.findChild<QTableView *>(QStringLiteral("dbGrid"));
            listed = column(jobs->model(), 1);
            // Selects the job whose number is in column 0 of the first row; the following Select
            // click marks it as a favourite.
            ASSERT_TRUE(list.selectNr(jobs->model()->index(0, 0).data().toInt()));
            list.findChild<QPushButton *>(QStringLiteral("btnSelect"))->click();
            // The caption is read after the click, when the row is marked and the button offers to
            // unmark it.
            caption = list.findChild<QPushButton *>(QStringLiteral("btnSelect"))->text();
            screenshot(&list, QStringLiteral("joblist.png"));
            list.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        });
        editor.findChild<QPushButton *>(QStringLiteral("btnDatabase"))->click();
        // Read after the Database click returns, which is after the list's own loop has ended.
        favouritesAfter = column(grid->model(), 1);
        // A memo the configuration shows since is a filter at the next opening.
        MemoLabels memos = MemoLabels::load();
        memos.shown[0] = true;
        memos.caption[0] = QStringLiteral("Customer");
        ASSERT_TRUE(memos.save());
        whenModal<TFrmJobList>(listSeen, [&](TFrmJobList &list) {
            auto *memo = list.findChild<QLineEdit *>(QStringLiteral("eMemo1"));
            // A hidden memo field leaves the result empty, which fails the expectation below.
            memoFilter = memo->isVisible() ? memo->accessibleName() : QString();
            list.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        });
        editor.findChild<QPushButton *>(QStringLiteral("btnDatabase"))->click();
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    // Opens the editor modally; the steps scheduled above run from its loop, and the click returns
    // once btnRecipeExit closes it.
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();

    // The flags are asserted first: if a window never came up, every value it would have filled is
    // still empty.
    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(listSeen);
    EXPECT_EQ(listed, QStringList { "Demo" });
    EXPECT_EQ(caption, services.context().message(184)) << "the marked row offers to unmark it";
    EXPECT_EQ(favouritesBefore, QStringList());
    EXPECT_EQ(favouritesAfter, QStringList { "Demo" });
    EXPECT_EQ(memoFilter, QStringLiteral("Customer filter"));
}

// On a touch screen a press on the job list's name filter opens the on-screen keyboard for it; what
// is typed there is what "Search" looks for.
TEST_F(RecipeDialogsProgramTest, TouchKeyboardTypesTheJobListsNameFilter)
{
    ProgramServices services;
    // With a touch screen set, a press on a text field is expected to bring up the on-screen
    // keyboard.
    services.context().settings().setTouchscreen(true);
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ASSERT_NE(program.console(), nullptr);

    bool editorSeen = false, listSeen = false, keyboardShown = false;
    QWidget *linked = nullptr;
    QLineEdit *nameFilter = nullptr;
    QStringList found, notFound;
    whenModal<TFrmRecipe>(editorSeen, [&](TFrmRecipe &editor) {
        whenModal<TFrmJobList>(listSeen, [&](TFrmJobList &list) {
            nameFilter = list.findChild<QLineEdit *>(QStringLiteral("eJob"));
            QTest::mouseClick(nameFilter, Qt::LeftButton);
            TfrmKeyboard *keyboard = nullptr;
            // The keyboard is found among the visible top-level windows; if several are visible,
            // the last one in the list wins.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *k = qobject_cast<TfrmKeyboard *>(w); k && k->isVisible())
                    keyboard = k;
            keyboardShown = keyboard != nullptr;
            if (!keyboard)
                return;
            // Kept to check below that the keyboard types into the name filter and not into
            // another field.
            linked = keyboard->Keyboard->linkedControl();
            // The two characters "e" and "m" are pressed one after the other, as keys on the
            // keyboard.
            for (const QChar c : QStringLiteral("em"))
                keyboard->Keyboard->pressCharacter(c);
            keyboardShot(list, *keyboard, QStringLiteral("joblist-keyboard.png"));
            keyboard->Keyboard->pressSpecial(TouchKeyboard::SpecialKey::Enter);
            auto *jobs = list.findChild<QTableView *>(QStringLiteral("dbGrid"));
            // The search runs on what the keyboard typed, "em", which "Demo" contains.
            list.findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
            found = column(jobs->model(), 1);
            // Typed directly this time: a name no job contains must leave the grid empty.
            nameFilter->setText(QStringLiteral("x"));
            list.findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
            notFound = column(jobs->model(), 1);
            list.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        });
        editor.findChild<QPushButton *>(QStringLiteral("btnDatabase"))->click();
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();

    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(listSeen);
    ASSERT_TRUE(keyboardShown);
    EXPECT_EQ(linked, nameFilter);
    EXPECT_EQ(found, QStringList { "Demo" }) << "\"em\" is contained in the name";
    EXPECT_EQ(notFound, QStringList());
}

// The custom strip with a cycle time of 700 ms, set in head A's strip settings, is what the head is
// armed with when the job runs: the emulator receives the arm command with the delay 700.
TEST_F(RecipeDialogsProgramTest, CustomStripCycleTimeSetInTheStripSettingsArmsTheHead)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    HeadEmulatorProcess emulator;
    // Two emulated heads behind the link; the arm command for head A is read back from the
    // emulator.
    ASSERT_TRUE(emulator.start(link, { "--heads", "2" }, 30000));
    ScopedVariable device("TINTOR_HEAD_DEVICE", link);
    // No pipe is created at this path, so no press listener answers.
    ScopedVariable pipe("TINTOR_OPC_PIPE", dir.filePath(QStringLiteral("no-pipe")));

    ProgramServices services;
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);

    bool editorSeen = false, stripSeen = false;
    bool timeEnabled = false, customAtFirst = false;
    whenModal<TFrmRecipe>(editorSeen, [&](TFrmRecipe &editor) {
        whenModal<TFrmStripSetting>(stripSeen, [&](TFrmStripSetting &strip) {
            // A head without strip starts on the custom strip.
            auto *custom = strip.findChild<QCheckBox *>(QStringLiteral("StripCB"));
            // Read before any click, to show that a head without a strip starts on the custom
            // strip.
            customAtFirst = custom->isChecked();
            // The click happens only when the box is unchecked; clicking a checked box would turn
            // the custom strip off.
            if (!custom->isChecked())
                custom->click();
            auto *time = strip.findChild<QLineEdit *>(QStringLiteral("eTime"));
            // Checked after the custom strip is on, as the time field is expected to be enabled
            // for it.
            timeEnabled = time->isEnabled();
            time->setText(QStringLiteral("700"));
            screenshot(&strip, QStringLiteral("stripsettings.png"));
            strip.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        // The button for head A is found by its accessible name.
        QToolButton *settings = buttonNamed(editor, QStringLiteral("Strip settings of head A"));
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(settings->isEnabled());
        settings->click();
        // Saves the edited recipe as a new job "Cyclic" of length 100, which the console then
        // loads.
        editor.findChild<QLineEdit *>(QStringLiteral("eJob"))->setText(QStringLiteral("Cyclic"));
        editor.findChild<QLineEdit *>(QStringLiteral("eLength"))->setText(QStringLiteral("100"));
        editor.findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
    });
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(stripSeen);
    EXPECT_TRUE(customAtFirst);
    EXPECT_TRUE(timeEnabled);
    EXPECT_EQ(services.context().settings().mktimer(), QStringLiteral("700"));

    JobRecipe &job = console->job();
    ASSERT_EQ(console->cycle().state().jobName, QStringLiteral("Cyclic"));
    EXPECT_EQ(job.head(1).strip, JobRecipe::CustomStrip);
    EXPECT_EQ(job.head(1).cycleTime, 700);
    // The job's one field on a colour panel, then "Run".
    ColourPanels &panels = console->cycle().panels();
    // The field is marked for assignment first; SelectPanel then puts it on panel (1, 1).
    panels.setPendingAssignment(1, 1);
    ASSERT_EQ(panels.SelectPanel(1, 1), ColourPanels::SelectOutcome::Assigned);
    console->cycle().btnOKClick();
    ASSERT_TRUE(console->cycle().state().recording);
    // ESC "E", position 0, ..., the delay word 02 BC, CR LF.
    static const QRegularExpression armedWith700(QStringLiteral("1B4500[0-9A-F]{48}02BC0D0A"));
    // The spaces the emulator puts between bytes are removed before matching.
    const auto armed = [&] { return emulator.receivedHex().remove(QLatin1Char(' ')).contains(armedWith700); };
    // On failure the emulator's trace shows what it did receive.
    EXPECT_TRUE(waitUntil(armed, 20000)) << emulator.trace().toStdString();
    console->cycle().StopJob();
    emulator.quit();
}

// A field of the template clicked in the recipe editor opens its colour settings; a reference and
// tolerances stored there are the job's and go into the log screen's settings grid.
TEST_F(RecipeDialogsProgramTest, FieldClickedInTheEditorIsEditedInItsColourSettings)
{
    ProgramServices services;
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);

    bool editorSeen = false, colourShown = false, selectEnabled = false;
    QString shownField;
    QStringList refusals;
    whenModal<TFrmRecipe>(editorSeen, [&](TFrmRecipe &editor) {
        auto *grid = editor.findChild<QTableView *>(QStringLiteral("sgRecipe"));
        // Picks the first template row and selects it, so the editor works on that template's
        // fields.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        editor.findChild<QPushButton *>(QStringLiteral("btnSelect"))->click();
        // The click on field 2 of head A, as the strip picture reports it.
        ASSERT_TRUE(console->recipeLink().recipeEditor().editor().FieldClicked(1, 2));
        TFrmColorSettings &colour = console->recipeLink().dialogs().colourSettingsWindow();
        colourShown = colour.isVisible();
        shownField = colour.findChild<QLabel *>(QStringLiteral("lField"))->text();
        selectEnabled = colour.findChild<QPushButton *>(QStringLiteral("btnFull"))->isEnabled();
        screenshot(&colour, QStringLiteral("coloursettings.png"));
        // An ASSERT in this lambda only leaves the lambda, so the steps after it still run.
        const auto choose = [&](const char *name, const QString &entry) {
            auto *list = colour.findChild<QComboBox *>(QLatin1String(name));
            const int index = list->findText(entry);
            ASSERT_GE(index, 0) << name << " " << entry.toStdString();
            list->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, so it is emitted by hand to reach whatever
            // the window connects to a user's choice.
            emit list->activated(index);
        };
        choose("cbRef", QStringLiteral("1.23"));
        choose("cbPreAlarm", QStringLiteral("4"));
        choose("cbAlarm", QStringLiteral("9"));
        colour.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        // Visibility after OK: "0" means the window closed after storing the field.
        refusals << QString::number(colour.isVisible());
        // Saves the result as a new job "Edited", which becomes the loaded job checked below.
        editor.findChild<QLineEdit *>(QStringLiteral("eJob"))->setText(QStringLiteral("Edited"));
        editor.findChild<QLineEdit *>(QStringLiteral("eLength"))->setText(QStringLiteral("500"));
        editor.findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
    });
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(editorSeen);
    EXPECT_TRUE(colourShown);
    EXPECT_EQ(shownField, QStringLiteral("2"));
    EXPECT_TRUE(selectEnabled) << "the editor chooses solid fields";
    EXPECT_EQ(refusals, QStringList { "0" }) << "a stored field closes the window";

    const JobRecipe::Field &field = console->job().field(1, 2);
    EXPECT_EQ(console->cycle().state().jobName, QStringLiteral("Edited"));
    // The reference chosen as 1.23 is kept as 123.
    EXPECT_EQ(field.reference, 123);
    EXPECT_EQ(field.prealarm, 4);
    EXPECT_EQ(field.alarm, 9);
    const LogGrid &settingsGrid = console->log().settings();
    bool logged = false;
    // The settings grid should contain the reference as the text "(1.23;" in one of its rows.
    for (const QStringList &row : settingsGrid.rows)
        logged = logged || row.join(QLatin1Char(' ')).contains(QStringLiteral("(1.23;"));
    EXPECT_TRUE(logged);
}

} // namespace
