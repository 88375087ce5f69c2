/*
 * Tests the evaluation step that takes one patch reading and classifies its density against the
 * field's reference and tolerances. The result goes to the rig's fake panels, alarm registry,
 * charts, stripes, completions and press. The fixture sets averaging to 1, turns on pre-alarm rows
 * and places one field on panel 3 of head 1. It then calls prepareRun, which each test relies on
 * before its first AddReading. The last test writes through a real MeasurementTable and reads the
 * SQLite file back to check the stored alarm and pre-alarm columns.
 */
#include "EvaluationFixture.h"
#include "MeasurementRecord.h"
#include "MeasurementTable.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

class AddReadingTest : public ::testing::Test
{
protected:
    EvaluationRig rig;

    void SetUp() override
    {
        // With averaging 1, each reading's density is evaluated directly, so the steps below can
        // predict each result from a single value.
        rig.job.averaging = 1; // densities as measured
        AlarmSettings s = rig.alarms.settings();
        s.showPrealarm = true;
        rig.alarms.setSettings(s);
        // Head 1, field 12 on panel 3 with reference 120; the steps below show a deviation of 5
        // reaching pre-alarm and 10 reaching alarm.
        rig.placeField(1, 12, 3, 120, 5, 10);
        rig.evaluation.prepareRun();
    }
};

TEST_F(AddReadingTest, WalksThroughToleranceIntoPrealarmAndAlarm)
{
    struct Step {
        int density;
        PanelMark mark;
        DeviationTone tone;
        const char *deviation;
        int alarm, prealarm;
    };
    // Each deviation is density minus 120: 4 stays in tolerance, 5 is a rising pre-alarm, 10 a
    // rising alarm, -10 a falling alarm and -4 back to OK.
    const Step steps[] = {
        { 120, PanelMark::Ok, DeviationTone::Silver, "0", 0, 0 },
        { 124, PanelMark::Ok, DeviationTone::Silver, "4", 0, 0 },
        { 125, PanelMark::PrealarmRising, DeviationTone::Amber, "5", 0, 1 },
        { 130, PanelMark::AlarmRising, DeviationTone::Red, "10", 1, 0 },
        { 110, PanelMark::AlarmFalling, DeviationTone::Red, "-10", 1, 0 },
        { 116, PanelMark::Ok, DeviationTone::Silver, "-4", 0, 0 },
    };
    // Passed as the reading's fourth argument, one higher per step; another test shows it arriving
    // at the press as the sheet number.
    int counter = 100;
    for (const Step &s : steps) {
        rig.evaluation.AddReading(rig.reading(1, 12, s.density, counter++));
        const PanelPicture &p = rig.panels.at(3, 1);
        EXPECT_EQ(p.mark, s.mark) << s.density;
        EXPECT_EQ(p.tone, s.tone) << s.density;
        EXPECT_EQ(p.deviation, QLatin1String(s.deviation)) << s.density;
        EXPECT_EQ(p.colour, 0x102030u);
        // Each reading adds one completion, so the last one belongs to the current step.
        const auto &c = rig.completions.completions.back();
        EXPECT_EQ(c.measured, s.density);
        EXPECT_EQ(c.reference, 120);
        EXPECT_EQ(c.alarm, s.alarm) << s.density;
        EXPECT_EQ(c.prealarm, s.prealarm) << s.density;
    }
    // Two of the six readings were alarms (130 and 110).
    EXPECT_EQ(rig.evaluation.deviationCount(12, 1), 2);
    EXPECT_EQ(rig.evaluation.history(12, 1).size(), 6);
    EXPECT_EQ(rig.charts.trendPoints, 6);
    EXPECT_EQ(rig.stripes.calls.size(), 6u);
    // The alarm step is stripe class 4 and the pre-alarm step class 3, the same codes that appear
    // in the alarm list.
    EXPECT_EQ(rig.stripes.calls[3].cls, 4);
    EXPECT_EQ(rig.stripes.calls[2].cls, 3);
    EXPECT_EQ(rig.panels.at(3, 1).reference, 120); // once the button has a text
    // rows: pre-alarm, alarm (the falling alarm stays in the same class)
    EXPECT_EQ(rig.alarms.alarmList().cell(1, 2), QStringLiteral("3"));
    EXPECT_EQ(rig.alarms.alarmList().cell(2, 2), QStringLiteral("4"));
    // Only two text rows were written, so row 3 is the trailing empty row.
    EXPECT_TRUE(rig.alarms.alarmList().rowEmpty(3));
    // The last reading returned to tolerance, so the level is back to normal.
    EXPECT_EQ(rig.alarms.level(), AlarmRegistry::LevelNormal);
}

TEST_F(AddReadingTest, DensityOutsideTheRangeIsShownAndRecordedButNotClassified)
{
    rig.model.pressConnected = true;
    rig.model.densitiesOnly = true;
    // 320.7 is out of range: the panel shows no deviation and no count is made, but the completion
    // and the trend chart still get the density cut to 320.
    rig.evaluation.AddReading(rig.reading(1, 12, 320.7));
    const PanelPicture &p = rig.panels.at(3, 1);
    EXPECT_EQ(p.deviation, QStringLiteral("0"));
    EXPECT_EQ(p.mark, PanelMark::Ok);
    ASSERT_EQ(rig.completions.completions.size(), 1u);
    EXPECT_EQ(rig.completions.completions[0].measured, 320);
    EXPECT_EQ(rig.completions.completions[0].alarm, 0);
    EXPECT_TRUE(rig.press.records.empty());
    EXPECT_EQ(rig.evaluation.deviationCount(12, 1), 0);
    EXPECT_EQ(rig.charts.lastTrendDensity, 320);
}

TEST_F(AddReadingTest, DensityIsCutTowardZeroAndSentToThePress)
{
    rig.model.pressConnected = true;
    rig.model.densitiesOnly = true;
    // 123.9 is cut to 123. The difference is 123 - 120 = 3, and ink is also 3 here. The sheet is
    // the 77 passed as the counter.
    rig.evaluation.AddReading(rig.reading(1, 12, 123.9, 77));
    ASSERT_EQ(rig.press.records.size(), 1u);
    EXPECT_EQ(rig.press.records[0].density, 123);
    EXPECT_EQ(rig.press.records[0].difference, 3);
    EXPECT_EQ(rig.press.records[0].ink, 3);
    EXPECT_EQ(rig.press.records[0].sheet, 77);
    EXPECT_EQ(rig.press.linkChecks, 1);
    // With densitiesOnly off nothing more is sent, but the link is still checked, so linkChecks
    // rises to 2 while records stay at 1.
    rig.model.densitiesOnly = false;
    rig.evaluation.AddReading(rig.reading(1, 12, 121));
    EXPECT_EQ(rig.press.records.size(), 1u);
    EXPECT_EQ(rig.press.linkChecks, 2);
}

TEST_F(AddReadingTest, DeviationInDensityUnits)
{
    EvaluationSettings s = rig.evaluation.settings();
    s.deviationInDensity = true;
    rig.evaluation.setSettings(s);
    rig.evaluation.AddReading(rig.reading(1, 12, 113));
    // The difference 113 - 120 = -7 is shown divided by 100 with two decimals, formatted by the
    // default locale.
    EXPECT_EQ(rig.panels.at(3, 1).deviation, QLocale().toString(-0.07, 'f', 2));
}

TEST_F(AddReadingTest, FieldWithoutPanelIsClassifiedAndCounted)
{
    // Panel 0 places the field without a panel; density 150 against reference 100 is a deviation
    // of 50, far beyond the alarm tolerance.
    rig.placeField(2, 40, 0, 100, 5, 10);
    rig.evaluation.AddReading(rig.reading(2, 40, 150));
    EXPECT_EQ(rig.evaluation.deviationCount(40, 2), 1);
    EXPECT_TRUE(rig.panels.panels.empty());
    EXPECT_EQ(rig.completions.completions.back().alarm, 1);
    // Entry 4, raised by panel alarms elsewhere, stays off because no panel was involved.
    EXPECT_FALSE(rig.alarms.entry(4).active);
}

TEST_F(AddReadingTest, ReadingsOutsideTheHeadsAndFieldsAreIgnored)
{
    EvaluationSettings s = rig.evaluation.settings();
    // Each reading below breaks one limit: head 3 beyond two heads, field 12 beyond head 1's ten
    // fields, head 0, and field 65.
    s.headCount = 2;
    rig.evaluation.setSettings(s);
    rig.job.head(1).fieldCount = 10;
    rig.evaluation.AddReading(rig.reading(3, 1, 120));
    rig.evaluation.AddReading(rig.reading(1, 12, 120)); // above the head's field count
    rig.evaluation.AddReading(rig.reading(0, 1, 120));
    rig.evaluation.AddReading(rig.reading(1, 65, 120));
    EXPECT_TRUE(rig.completions.completions.empty());
    // Rejected readings do not refresh statistics either.
    EXPECT_EQ(rig.log.statisticsRefreshed, 0);
}

TEST_F(AddReadingTest, LostHeadRecoversAndAutomaticPauseIsLogged)
{
    // Head 1 starts lost with its error raised and an automatic stop already logged.
    rig.run.lost[1] = true;
    rig.alarms.raiseLostHead(1);
    rig.run.autoStopLogged = true;
    rig.evaluation.AddReading(rig.reading(1, 12, 120));
    // A reading from the lost head recovers it, clears entry 2 and logs the restart once.
    EXPECT_EQ(rig.run.recovered, std::vector<int>({ 1 }));
    EXPECT_FALSE(rig.alarms.entry(2).active);
    EXPECT_EQ(rig.log.events, QStringList({ "Web running again: measurement continues" }));
    EXPECT_EQ(rig.run.dataArrived[1], 1);
    rig.evaluation.AddReading(rig.reading(1, 12, 120));
    // The second reading adds no log event.
    EXPECT_EQ(rig.log.events.size(), 1);

    // another head still lost keeps the error
    rig.run.lost[1] = true;
    rig.run.lost[2] = true;
    rig.alarms.raiseLostHead(2);
    rig.evaluation.AddReading(rig.reading(1, 12, 120));
    EXPECT_TRUE(rig.alarms.entry(2).active);
}

TEST_F(AddReadingTest, SpectralDeviationAgainstTheReferenceSpectrum)
{
    PatchReading r = rig.reading(1, 12, 120);
    rig.evaluation.AddReading(r);
    // No reference spectrum is stored yet, so no delta E is computed.
    EXPECT_EQ(rig.evaluation.deltaECount(12, 1), 0);
    rig.evaluation.setCellColour(12, 1, 0x445566);
    // The evaluation indexes by (field, head) while job.field takes (head, field); storing copies
    // the cell colour and the spectrum into the job field.
    rig.evaluation.StoreReferenceSpectrum(12, 1);
    EXPECT_EQ(rig.job.field(1, 12).colour, 0x445566);
    EXPECT_EQ(rig.job.field(1, 12).spectrum.pointCount, SpectralPoints);
    rig.evaluation.AddReading(r);
    ASSERT_EQ(rig.evaluation.deltaECount(12, 1), 1);
    // The same reading measured against its own stored spectrum gives a delta E of zero.
    EXPECT_NEAR(rig.evaluation.deltaE(12, 1, 0), 0.0, 1e-9);
    // Each of the two readings drew one spectrum.
    EXPECT_EQ(rig.charts.spectra, 2);
}

TEST_F(AddReadingTest, RegisterFieldColourForTheReferenceMeasuring)
{
    // With solidField 0 and several set, registering a colour finishes, counts and redraws the
    // scan once and sets solidField to the field number 5.
    rig.job.field(2, 5).solidField = 0;
    rig.scan.several = true;
    rig.evaluation.RegisterFieldColour(2, 5, 0x00AABB);
    EXPECT_EQ(rig.scan.finished, 1);
    EXPECT_EQ(rig.scan.counted, 1);
    EXPECT_EQ(rig.scan.redrawn, 1);
    EXPECT_EQ(rig.job.field(2, 5).colour, 0x00AABB);
    EXPECT_EQ(rig.evaluation.cellColour(5, 2), 0x00AABBu);
    EXPECT_EQ(rig.job.field(2, 5).solidField, 5);
    // Head 5 and field 65 are out of range, so nothing more is counted.
    rig.evaluation.RegisterFieldColour(5, 5, 1);
    rig.evaluation.RegisterFieldColour(2, 65, 1);
    EXPECT_EQ(rig.scan.counted, 1);
}

// The completed rows of the measurement table carry the classification.
TEST(AddReadingRecordTest, RecordedRowsCarryAlarmAndPrealarmStates)
{
    TempHome home;
    MeasurementTable table;
    table.setFolder(home.path() + QStringLiteral("/Meas/"));
    QDir().mkpath(table.folder());
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("260101_120000")));
    // The completion writes each classification into the row most recently appended to the table.
    MeasurementTableCompletion completion(table);
    EvaluationRig rig(&completion);
    rig.job.averaging = 1;
    rig.placeField(1, 12, 3, 120, 5, 10);
    rig.evaluation.prepareRun();

    // Deviations 1, 6, 11 and -1 give OK, pre-alarm, alarm and OK. Each record is appended before
    // its reading so that the completion has a row to fill.
    for (int d : { 121, 126, 131, 119 }) {
        MeasurementRecord record;
        record.mk = 0;
        record.feldNr = 11;
        table.AppendMeasurement(record);
        rig.evaluation.AddReading(rig.reading(1, 12, d));
    }
    // Pending rows must reach the file before a second connection reads it.
    ASSERT_TRUE(table.flush());
    const QString path = table.path();
    table.CloseMeasurementTable();

    {
        // The inner block ends the database and query handles before removeDatabase, which Qt
        // requires for the connection named check.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select meas, rif, alarm, prealarm from \"%1\" order by rowid")
                               .arg(MeasurementTable::tableNameOf(path))));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toInt())
                        .arg(q.value(3).toInt());
        EXPECT_EQ(rows, QStringList({ "121 120 0 0", "126 120 0 1", "131 120 1 0", "119 120 0 0" }));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

} // namespace
