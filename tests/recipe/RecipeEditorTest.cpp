/*
 * Tests the recipe editor, which creates a job or takes one over before it goes to the console.
 * The tests run it against a real job database from RecipeEditorParts and against test doubles for
 * messages and the console. The editor reads papers from PaperTable, stored jobs through JobRecord
 * and head readings through ReferenceScan. New either returns a message number, or accepts the
 * job, sets the console's length, label and ready mode, and emits closeRequested. The tolerance
 * lists are index-based and count downward, so the tests pass 15 - value for alarms and 14 - value
 * for pre-alarms. The RecipeInput tests check the filtering, validation and unit conversion of the
 * typed name and length on their own.
 */
#include "RecipeEditor.h"

#include "FileRegistryStore.h"
#include "FixedWallClock.h"
#include "JobAcceptance.h"
#include "JobRecord.h"
#include "PaperTable.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "RecipeEditorParts.h"
#include "RecipeInput.h"
#include "ScanFixture.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Records each message number shown or logged and each text, so the tests can compare the exact
// sequence of refusals.
class Messages final : public RecipeMessages
{
public:
    void show(int message) override { shown << message; }
    void showText(const QString &text) override { texts << text; }
    void showInformation(const QString &text) override { texts << text; }
    void log(int message) override { logged << message; }
    QList<int> shown, logged;
    QStringList texts;
};

// Stands in for the console and counts or keeps what the editor asks of it; recording() always
// returns false.
class Console final : public RecipeConsole
{
public:
    void setRepeatLength(int tenthMm) override { repeatLength = tenthMm; }
    void stopAllHeads() override { ++stops; }
    void showRecipeLabel(const QString &text, int points) override
    {
        label = text;
        labelPoints = points;
    }
    void enterReadyMode() override { ready = true; }
    void colourPanelSlots() override { ++coloured; }
    void clearPanelSlots() override { ++cleared; }
    void enterNormalMode() override { normal = true; }
    void rewindSimulation() override { }
    bool recording() const override { return false; }
    int repeatLength = 0, stops = 0, labelPoints = 0, coloured = 0, cleared = 0;
    QString label;
    bool ready = false, normal = false;
};

class RecipeEditorTest : public ::testing::Test, protected RecipeEditorParts
{
protected:
    Messages messages;
    Console console;
    QStringList failures;
    std::unique_ptr<RecipeEditor> editor;

    void SetUp() override
    {
        // The parts must exist before the record's failures are connected and before the editor is
        // built, since the editor takes references to them.
        ASSERT_NO_FATAL_FAILURE(openParts());
        QObject::connect(
            record.get(), &JobRecord::failureReported, [this](int message, const QString &detail) {
                // Failures are kept as "number detail" text, so an assertion can print them.
                failures << QString::number(message) + " " + detail;
            });
        // A non-zero repeat length lets the scan start without a typed length.
        scan->repeatLength = 5000;
        editor = std::make_unique<RecipeEditor>(job, *record, *papers, *scan, messages, console);
        editor->config.headCount = 2;
        // The C locale fixes the decimal point used in length texts.
        editor->locale = QLocale::c();
    }
    void TearDown() override
    {
        // The editor is destroyed first because it refers to the record and papers that closeParts
        // destroys.
        editor.reset();
        closeParts();
    }

    // A row as the configuration's grid stores it: the pre-alarm in the column Alarm, the alarm in
    // the column Prealarm.
    void addPaper(const QString &name, int prealarm, int alarm, int average)
    {
        QSqlQuery q(dm->db());
        q.prepare("insert into Paper (Paper, Alarm, Prealarm, AvCount) values (?, ?, ?, ?)");
        q.addBindValue(name);
        q.addBindValue(prealarm);
        q.addBindValue(alarm);
        q.addBindValue(average);
        ASSERT_TRUE(q.exec());
    }
    int storeJob(const QString &name)
    {
        JobRecipe stored;
        stored.name = name;
        stored.code = "261213_010203";
        stored.head(1).strip = 2;
        stored.head(1).fieldCount = 5;
        // clearHeads(3, 5) leaves head 1 as set: the template tests below still find strip 2 and
        // five fields.
        stored.clearHeads(3, 5);
        // value_or(0) turns a failed insert into 0, which the tests reject with ASSERT_GT.
        const int nr = record->CreateJobRow(stored).value_or(0);
        record->EndJob(stored); // a finished job: references and tolerances stored
        return nr;
    }
    // A scan that found head 1 on strip 2.
    void scanHeadOne()
    {
        test::scanHeadOne(*scan, clock);
        ASSERT_FALSE(scan->scanning());
        ASSERT_EQ(scan->run(1).scannedStrip, 2);
    }
};

TEST_F(RecipeEditorTest, EmptyPaperTableGetsDefaultThreeFiveEight)
{
    // Show on an empty paper table inserts a row named Default with warning 3, alarm 5 and
    // averaging 8, and applies it to every field, down to head 4 field 64.
    editor->Show(settings);
    ASSERT_EQ(editor->paperNames(), QStringList { "Default" });
    const auto rows = papers->rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].warning, 3);
    EXPECT_EQ(rows[0].alarm, 5);
    EXPECT_EQ(rows[0].average, 8); // the configuration's grid allows 3 to 8
    QSqlQuery stored(dm->db());
    ASSERT_TRUE(stored.exec("select Alarm, Prealarm from Paper"));
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 3) << "the column Alarm holds the pre-alarm";
    EXPECT_EQ(stored.value(1).toInt(), 5);
    EXPECT_EQ(editor->prealarm(), 3);
    EXPECT_EQ(editor->alarm(), 5);
    EXPECT_EQ(job.field(4, 64).alarm, 5);
}

TEST_F(RecipeEditorTest, PreAlarmNotBelowAlarmIsCorrected)
{
    editor->Show(settings);
    editor->ChooseAlarm(15 - 5);
    messages.shown.clear();
    // Alarm index 10 gives 5 and pre-alarm index 8 gives 6; because 6 is not below 5, message 98
    // is shown and the pre-alarm becomes one below the alarm, 4, in the editor and in the fields.
    editor->ChoosePrealarm(14 - 6);
    EXPECT_EQ(messages.shown, QList<int> { 98 });
    EXPECT_EQ(editor->prealarm(), 4);
    EXPECT_EQ(editor->alarm(), 5);
    EXPECT_EQ(job.field(2, 10).prealarm, 4);
}

TEST_F(RecipeEditorTest, PaperChangeResetsEveryFieldsTolerances)
{
    addPaper("Coated", 2, 4, 3);
    addPaper("Uncoated", 6, 9, 5);
    editor->Show(settings);
    job.field(1, 7).alarm = 12;
    job.field(2, 3).prealarm = 1;
    // Index 1 is Uncoated, so every field of heads 1 to 4 gets 6 and 9, overwriting the individual
    // changes.
    editor->ChoosePaper(1);
    EXPECT_EQ(editor->prealarm(), 6);
    EXPECT_EQ(editor->alarm(), 9);
    for (int h = 1; h <= 4; ++h)
        for (int f = 1; f <= 64; ++f) {
            ASSERT_EQ(job.field(h, f).prealarm, 6);
            ASSERT_EQ(job.field(h, f).alarm, 9);
        }
}

TEST_F(RecipeEditorTest, TouchButtonsStayWithinTheLists)
{
    addPaper("Coated", 2, 4, 3);
    addPaper("Uncoated", 6, 9, 5);
    editor->Show(settings);
    editor->StepList(RecipeEditor::ListId::Paper, +1);
    EXPECT_EQ(editor->paperIndex(), 1);
    editor->StepList(RecipeEditor::ListId::Paper, +1); // last entry: stays
    EXPECT_EQ(editor->paperIndex(), 1);
    EXPECT_EQ(editor->alarm(), 4); // moving the paper list alone does not apply the paper
    // Steps are clamped at the list ends: -20 on the alarm list reaches its top value 15, and +20
    // on the pre-alarm list reaches its bottom value 1.
    editor->StepList(RecipeEditor::ListId::Alarm, -20);
    EXPECT_EQ(editor->alarm(), 15);
    editor->StepList(RecipeEditor::ListId::Prealarm, +20);
    EXPECT_EQ(editor->prealarm(), 1);
}

TEST_F(RecipeEditorTest, NewRefusesAnExistingNameInAnyCaseAlsoAsTemplate)
{
    const int nr = storeJob("Carton-A");
    ASSERT_GT(nr, 0);
    editor->Show(settings);
    scanHeadOne();
    editor->typeLength("500");
    // Names that differ only in case still match the stored job, so New returns and shows 198 each
    // time.
    for (const char *name : { "Carton-A", "CARTON-A", "carton-a" }) {
        messages.shown.clear();
        editor->typeJob(name);
        EXPECT_EQ(editor->New(), 198) << name;
        EXPECT_EQ(messages.shown, QList<int> { 198 });
    }
    ASSERT_FALSE(record->jobRow(nr).isEmpty());
    ASSERT_EQ(editor->SetTemplate(record->jobRow(nr)), 0);
    EXPECT_TRUE(editor->templateLoaded) << failures.join("; ").toStdString();
    EXPECT_EQ(editor->jobText, "Carton-A");
    // Loading a template puts its name in jobText, which New again refuses as existing, and the
    // console is not made ready.
    EXPECT_EQ(editor->New(), 198);
    EXPECT_FALSE(console.ready);
    EXPECT_EQ(job.head(1).strip, 2); // the template's strip is kept
}

TEST_F(RecipeEditorTest, NewRefusalsInOrder)
{
    editor->Show(settings);
    editor->typeLength("500");
    // The checks come in a fixed order: name (11), length (14), tolerances (98), something to take
    // the job from (13), then a running scan (12).
    EXPECT_EQ(editor->New(), 11); // no name
    editor->typeJob("Fresh");
    editor->typeLength("");
    EXPECT_EQ(editor->New(), 14);
    editor->typeLength("500");
    // These indices give a pre-alarm of 5 and an alarm of 5, which are equal and so refused; the
    // next call gives 3 and 5.
    editor->setTolerances(14 - 5, 15 - 5);
    EXPECT_EQ(editor->New(), 98);
    editor->setTolerances(14 - 3, 15 - 5);
    EXPECT_EQ(editor->New(), 13); // nothing scanned, no template
    ASSERT_EQ(scan->Scan(), 0);
    EXPECT_EQ(editor->New(), 12);
    scan->EndScan();
    EXPECT_FALSE(console.ready);
}

TEST_F(RecipeEditorTest, NewAcceptsAScannedJob)
{
    editor->Show(settings);
    scanHeadOne();
    editor->typeJob("Fresh job");
    editor->typeLength("612");
    bool accepted = false;
    // closeRequested carries whether the job was accepted.
    QObject::connect(editor.get(), &RecipeEditor::closeRequested, [&](bool ok) { accepted = ok; });
    ASSERT_EQ(editor->New(400), 0);
    EXPECT_TRUE(accepted);
    // The job name filter drops the space, and the typed 612 is stored as 6120 tenths of a
    // millimetre.
    EXPECT_EQ(job.name, "Freshjob");
    EXPECT_EQ(job.head(1).strip, 2);
    EXPECT_EQ(job.paperLength, 6120);
    EXPECT_EQ(console.repeatLength, 6120);
    EXPECT_EQ(console.labelPoints, 13);
    EXPECT_TRUE(console.ready);
    // Field 6 keeps colour -1 while field 5 is given a colour.
    EXPECT_EQ(job.field(1, 6).colour, -1);
    EXPECT_NE(job.field(1, 5).colour, -1);
}

TEST_F(RecipeEditorTest, ScanTakesTheTypedLengthAndRefusesWithoutOne)
{
    editor->Show(settings);
    scan->repeatLength = 0;
    editor->typeLength("");
    // Without a typed length, and with the scan's length at 0, Scan shows 14 and does not start.
    EXPECT_EQ(editor->Scan(), 14);
    EXPECT_EQ(messages.shown, QList<int> { 14 });
    editor->typeLength("612");
    editor->cmyk = true;
    job.cmyk = false;
    // With a length typed, Scan copies it into the scan as tenths of a millimetre and copies the
    // CMYK choice into the job.
    EXPECT_EQ(editor->Scan(), 0);
    EXPECT_EQ(scan->repeatLength, 6120);
    EXPECT_TRUE(job.cmyk) << "the reference measuring follows the CMYK box";
    // While the scan runs, Test is refused with 12; the second Scan call then stops the scan.
    EXPECT_EQ(editor->Test(), 12);
    EXPECT_EQ(editor->Scan(), 0); // ends the scan
    EXPECT_FALSE(scan->scanning());
}

TEST_F(RecipeEditorTest, InvalidLengthIsLoggedShownAndEmptied)
{
    editor->Show(settings);
    editor->lengthText = "12x";
    // "12x" fails validation: 229 is logged, 110 is shown and the text is emptied.
    EXPECT_FALSE(editor->ValidateLength());
    EXPECT_EQ(messages.logged, QList<int> { 229 });
    EXPECT_EQ(messages.shown, QList<int> { 110 });
    EXPECT_TRUE(editor->lengthText.isEmpty());
}

TEST_F(RecipeEditorTest, JobGridFilterBindsTheTextInThreeLetterCases)
{
    for (const char *name : { "Alpha", "ALPHA2", "alpha3", "aLPha4", "Beta", "Al%_x" })
        storeJob(name);
    QStringList values;
    // gridStatement returns SQL with placeholders and fills values, so the typed text never
    // appears in the statement itself.
    const QString sql = editor->gridStatement("Al", values);
    EXPECT_FALSE(sql.contains("Al"));
    QSqlQuery q(dm->db());
    ASSERT_TRUE(q.prepare(sql));
    for (const QString &v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec());
    QStringList found;
    while (q.next())
        found << q.value(1).toString();
    // The text is matched as typed, in upper case and in lower case, so "Alpha", "ALPHA2",
    // "alpha3" and "Al%_x" are found while the mixed-case "aLPha4" is missed.
    EXPECT_EQ(found, (QStringList { "Alpha", "ALPHA2", "alpha3", "Al%_x" }));
    QSqlQuery wild(dm->db());
    ASSERT_TRUE(wild.prepare(editor->gridStatement("Al%", values)));
    for (const QString &v : values)
        wild.addBindValue(v);
    ASSERT_TRUE(wild.exec());
    found.clear();
    while (wild.next())
        found << wild.value(1).toString();
    EXPECT_EQ(found, QStringList { "Al%_x" }); // wildcards are plain characters
    // An empty filter binds no values.
    editor->gridStatement("", values);
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(RecipeEditorTest, AbsentScreensLeaveTheirButtonsDoingNothing)
{
    // Without openers, each screen button does nothing and shows no message, and FieldClicked
    // reports false.
    editor->Show(settings);
    editor->Logo();
    EXPECT_EQ(editor->Database(), 0);
    editor->FullScan();
    EXPECT_EQ(editor->StripSettings(1), 0);
    scanHeadOne();
    EXPECT_FALSE(editor->FieldClicked(1, 2));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(RecipeEditorTest, ScreensOpenThroughTheirOpenersAndNotDuringAScan)
{
    RecordingScreens screens;
    // screens records every opener call by name in calls.
    editor->openers = screens.all();
    addPaper("Coated", 2, 4, 3);
    editor->Show(settings);
    EXPECT_EQ(editor->paperNames(), QStringList { "Coated" });

    // The logo: the configuration, then the paper list as the configuration left it.
    addPaper("Uncoated", 6, 9, 5);
    editor->Logo();
    EXPECT_EQ(screens.calls, QStringList { "configuration" });
    // After the configuration screen closes, the paper list is read again, so the paper added
    // meanwhile appears.
    EXPECT_EQ(editor->paperNames(), (QStringList { "Coated", "Uncoated" }));

    // A field click needs a head with a strip.
    EXPECT_FALSE(editor->FieldClicked(1, 2));
    scanHeadOne();
    EXPECT_TRUE(editor->FieldClicked(1, 2));

    editor->cmyk = true;
    editor->FullScan();
    EXPECT_EQ(editor->Database(), 0);
    EXPECT_EQ(editor->StripSettings(2), 0);
    // The calls are recorded in the order the buttons were pressed, with head and field numbers
    // where they apply.
    EXPECT_EQ(screens.calls,
        (QStringList { "configuration", "field 1/2", "full scan 1", "job list", "strip settings 2" }));

    // While a scan runs: the job list and the strip settings are refused with 12, a field click is
    // ignored.
    screens.calls.clear();
    messages.shown.clear();
    // With only one head to scan, Scan starts and stays running.
    scan->settings.headCount = 1;
    ASSERT_EQ(scan->Scan(), 0);
    EXPECT_EQ(editor->Database(), 12);
    EXPECT_EQ(editor->StripSettings(1), 12);
    EXPECT_FALSE(editor->FieldClicked(1, 2));
    // Each refused screen shows 12 once; the ignored field click shows nothing.
    EXPECT_EQ(messages.shown, (QList<int> { 12, 12 }));
    EXPECT_TRUE(screens.calls.isEmpty());
    scan->EndScan();
}

TEST_F(RecipeEditorTest, StripSettingsHideTheOkMarks)
{
    RecordingScreens screens;
    editor->openers = screens.all();
    editor->Show(settings);
    scanHeadOne();
    ASSERT_EQ(scan->Test(), 0);
    for (int f = 1; f <= 5; ++f)
        scan->StripScanReading(1, f);
    ASSERT_TRUE(scan->run(1).okMark);
    EXPECT_EQ(editor->StripSettings(1), 0);
    // Opening the strip settings clears the OK mark of that head's run.
    EXPECT_FALSE(scan->run(1).okMark);
}

TEST_F(RecipeEditorTest, TemplateLoadAndAcceptanceAreTheEditorsSetAndNew)
{
    const int nr = storeJob("Carton-B");
    ASSERT_GT(nr, 0);
    JobRecipe stored = job;
    ASSERT_TRUE(RecipeTemplate::Load(*record, record->jobRow(nr), stored))
        << failures.join("; ").toStdString();
    // Pointing field 2 at field 1 makes it a halftone, so acceptance stores mode 1 for it and mode
    // 0 for the solid field 1.
    stored.field(1, 2).solidField = 1; // a halftone field of solid field 1
    AcceptedJob accepted = AcceptedTemplate(stored, "Carton-B_2", 2);
    accepted.tenthMm = 6120;
    // AcceptJob returns the job code it stores, sets the console's repeat length, label and ready
    // mode, and for a template colours rather than clears the panel slots.
    const QString code = AcceptJob(stored, accepted, console);
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(stored.code, code);
    EXPECT_EQ(stored.name, "Carton-B_2");
    EXPECT_EQ(stored.head(1).strip, 2);
    EXPECT_EQ(stored.field(1, 2).mode, 1);
    EXPECT_EQ(stored.field(1, 1).mode, 0);
    EXPECT_EQ(console.repeatLength, 6120);
    EXPECT_EQ(console.label, "Carton-B_2");
    EXPECT_EQ(console.coloured, 1) << "a template colours the console's panel slots";
    EXPECT_EQ(console.cleared, 0);
    EXPECT_TRUE(console.ready);

    // "Set" on the editor loads the same job the same way.
    editor->Show(settings);
    ASSERT_EQ(editor->SetTemplate(record->jobRow(nr)), 0);
    EXPECT_EQ(job.head(1).strip, 2);
    EXPECT_EQ(job.head(1).fieldCount, 5);
}

TEST_F(RecipeEditorTest, SetShowsTheTemplatesPaperTolerancesAndLengthAndNewKeepsThem)
{
    addPaper("Coated", 2, 4, 3);
    addPaper("Uncoated", 6, 9, 5);
    JobRecipe stored;
    stored.name = "Carton-P";
    stored.code = "261213_010203";
    stored.head(1).strip = 2;
    stored.head(1).fieldCount = 5;
    stored.clearHeads(3, 5);
    stored.paper = "Uncoated";
    stored.prealarmStd = 5; // the job's own choice, not the paper's 6 and 9
    stored.alarmStd = 8;
    stored.paperLength = 7250;
    const int nr = record->CreateJobRow(stored).value_or(0);
    ASSERT_GT(nr, 0) << failures.join("; ").toStdString();
    record->EndJob(stored);

    editor->Show(settings);
    ASSERT_EQ(editor->paperIndex(), 0);
    ASSERT_EQ(editor->SetTemplate(record->jobRow(nr)), 0);
    EXPECT_EQ(editor->paperNames().value(editor->paperIndex()), "Uncoated");
    EXPECT_EQ(editor->prealarm(), 5);
    EXPECT_EQ(editor->alarm(), 8);
    // The stored 7250 tenths of a millimetre are shown as "725" in millimetres.
    EXPECT_EQ(editor->lengthText, "725");

    editor->jobText = "Carton-Q";
    ASSERT_EQ(editor->New(), 0) << messages.shown.size();
    EXPECT_EQ(job.paper, "Uncoated");
    EXPECT_EQ(job.prealarmStd, 5);
    EXPECT_EQ(job.alarmStd, 8);
    EXPECT_EQ(job.paperLength, 7250);
    // The averaging comes from the chosen paper's AvCount, which is 5 for Uncoated.
    EXPECT_EQ(job.averaging, 5);
}

TEST(RecipeInput, JobNameFilterDropsEverythingOutsideTheSet)
{
    // Spaces, the slash, question mark, apostrophe and tab are dropped, while letters with
    // umlauts, ÿ, plus, underscore, ampersand, hyphen and digits are kept.
    EXPECT_EQ(
        RecipeInput::FilterJobText(QString::fromUtf8("Ab c/ä?ü+_&-9ÿ'\t")), QString::fromUtf8("Abcäü+_&-9ÿ"));
    // Every character here lies outside the set, so the result is empty.
    EXPECT_EQ(RecipeInput::FilterJobText(QString::fromUtf8("日本")), QString());
}

TEST(RecipeInput, CommaInInchModeOnlyWithACommaLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(RecipeInput::FilterLengthText("12,5", true, german), "12,5");
    EXPECT_TRUE(RecipeInput::CheckLength("12,5", true, german).valid);
    // In inch mode with a comma locale, "12,5" reads as 12.5 inches: 12.5 × 25.4 = 317.5 mm,
    // stored as 3175 tenths.
    EXPECT_EQ(RecipeInput::CheckLength("12,5", true, german).tenthMm, 3175);
    // Without a comma locale the comma is filtered out, leaving "125", and the check fails with
    // 230 logged and 110 shown.
    EXPECT_EQ(RecipeInput::FilterLengthText("12,5", true, english), "125");
    const auto check = RecipeInput::CheckLength("12,5", true, english);
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.loggedMessage, 230);
    EXPECT_EQ(check.shownMessage, 110);
    EXPECT_EQ(RecipeInput::FilterLengthText("12,5", false, german), "125"); // millimetres: digits only
    // An eleven-digit millimetre length is refused.
    EXPECT_FALSE(RecipeInput::CheckLength("99999999999", false, english).valid);
}

TEST(RecipeInput, StoredLengthConvertsBetweenUnits)
{
    const QLocale c = QLocale::c();
    // Unit 0 is millimetres and unit 1 is inches: 254 mm is 10 inches, 500 mm gives 19.685, and
    // 10.5 inches is 266.7 mm, shown as 267.
    EXPECT_EQ(RecipeInput::ConvertLengthText("254", 0, 1, c), "10");
    EXPECT_EQ(RecipeInput::ConvertLengthText("500", 0, 1, c), "19.685");
    EXPECT_EQ(RecipeInput::ConvertLengthText("10.5", 1, 0, c), "267");
    // Text that is not a number converts to an empty string.
    EXPECT_EQ(RecipeInput::ConvertLengthText("abc", 1, 0, c), "");
    // A comma in the stored text is taken as inches, and digits alone as millimetres.
    EXPECT_EQ(RecipeInput::GuessLengthUnit("12,5"), 1);
    EXPECT_EQ(RecipeInput::GuessLengthUnit("500"), 0);
}

} // namespace
