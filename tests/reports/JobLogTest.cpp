/*
 * Tests JobLog, which builds the references, measures, events, alarms and settings grids from a
 * JobRecipe, a ReadingClock and a PatchStatisticsSource. The tests also cover translated header
 * texts, the CSV rows of a snapshot, the hand-off of the end-of-job report to a JobReportSink, and
 * the colour-quality and capability figures. The fixture wires a hand-set clock, a statistics
 * source backed by a map, and a sink that records its calls. Tests set the source's figures, then
 * call resetStatistics and refreshStatistics before they read rows, since those calls are what
 * turn the figures into cells.
 */
#include "JobLog.h"

#include "CsvText.h"
#include "JobExport.h"
#include "ReadingClock.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace tintor
{
namespace
{

// tick is always 0. msecsSinceEpoch returns now, which tests move by hand; the stamps in the event
// test follow from its start value.
class ManualClock final : public ReadingClock
{
public:
    uint32_t tick() const override { return 0; }
    qint64 msecsSinceEpoch() const override { return now; }
    qint64 now = QDateTime(QDate(2026, 12, 13), QTime(10, 15, 30)).toMSecsSinceEpoch();
};

// Statistics of patches as a table, keyed by (head, field).
class TableSource final : public PatchStatisticsSource
{
public:
    // Figures of one patch. A default Patch reads as no readings and no measured colour.
    struct Patch {
        qint64 count = 0;
        qint64 out = 0;
        double metres = 0;
        double mean = 0;
        double variance = 0;
        std::optional<Lab> colour;
    };
    // Keyed by (head, field), while the interface passes (field, head); at() swaps them.
    std::map<std::pair<int, int>, Patch> patches;

    const Patch &at(int field, int head) const
    {
        // Patches not in the map return this shared zero record instead of inserting one.
        static const Patch none;
        const auto it = patches.find({ head, field });
        return it == patches.end() ? none : it->second;
    }
    qint64 readingCount(int f, int h) const override { return at(f, h).count; }
    qint64 outOfAlarmCount(int f, int h) const override { return at(f, h).out; }
    double webMetres(int f, int h) const override { return at(f, h).metres; }
    double meanDensity(int f, int h) const override { return at(f, h).mean; }
    double densityVariance(int f, int h) const override { return at(f, h).variance; }
    std::optional<Lab> measuredColour(int f, int h) const override { return at(f, h).colour; }
};

// Keeps the job name and both flags of each produceReport call, so a test can check what the log
// handed over.
class RecordingSink final : public JobReportSink
{
public:
    void produceReport(const JobLogData &data, bool exportFiles, bool preview) override
    {
        calls.append({ data.jobName, exportFiles, preview });
    }
    struct Call {
        QString job;
        bool exportFiles;
        bool preview;
    };
    QList<Call> calls;
};

class JobLogTest : public ::testing::Test
{
protected:
    // Head 1 has three fields: a solid, a halftone tied to that solid through solidField 1, and a
    // solid with a zero reference. Head 2 is a custom strip with one field.
    JobLogTest()
    {
        job.name = QStringLiteral("Folder 12");
        job.code = QStringLiteral("261213_101500");
        job.paperLength = 6000; // 600 mm
        job.head(1).strip = 3;
        job.head(1).fieldCount = 3;
        // field 1 solid cyan, field 2 its 50 % halftone, field 3 solid without reference
        job.field(1, 1) = solid(150, 23, 10, 20);
        job.field(1, 2) = solid(60, 23, 5, 10);
        job.field(1, 2).solidField = 1;
        job.field(1, 2).mode = 1;
        job.field(1, 3) = solid(0, 0, 10, 20);
        job.field(1, 3).solidField = 3;
        job.head(2).strip = JobRecipe::CustomStrip;
        job.head(2).fieldCount = 1;
        job.field(2, 1) = solid(100, 3, 10, 20);
        log.setStatisticsSource(&source);
        log.setReportSink(&sink);
    }
    // Values are in hundredths of density: reference 150, prealarm 10 and alarm 20 show as "1.50
    // D", "0.10 D" and "0.20 D" in the references grid. The limits are narrowed to uint8_t.
    static JobRecipe::Field solid(int reference, int filter, int prealarm, int alarm)
    {
        JobRecipe::Field f;
        f.reference = reference;
        f.filter = static_cast<uint8_t>(filter);
        f.prealarm = static_cast<uint8_t>(prealarm);
        f.alarm = static_cast<uint8_t>(alarm);
        f.solidField = 1;
        f.colour = 0x00FFFF00;
        return f;
    }

    JobRecipe job;
    ManualClock clock;
    TableSource source;
    RecordingSink sink;
    // Declared after job and clock, so both already exist when the log is built from them.
    JobLog log { job, clock };
};

TEST_F(JobLogTest, ReferencesShowDensitiesForSolidsAndDotGainForHalftones)
{
    log.resetStatistics();
    // One row per field: three for head 1 and one for head 2. Row 0 shows head 1, strip 3, field
    // 1, the prealarm, alarm and reference densities, the colour name and the solid field, with an
    // empty first cell.
    const QList<QStringList> &rows = log.references().rows;
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0],
        (QStringList { QString(), "1", "3", "1", "0.10 D", "0.20 D", "1.50 D", "Cyan", "1", QString() }));
    // halftone: 0.60 against the solid's 1.50
    EXPECT_EQ(rows[1][4],
        QStringLiteral("%1 %").arg(std::lround(DotArea(0.65, 1.5, 0)) - std::lround(DotArea(0.6, 1.5, 0))));
    EXPECT_EQ(rows[1][6], QStringLiteral("%1 %").arg(std::lround(DotArea(0.6, 1.5, 0))));
    // The custom strip shows as "C". Its field carries the same colour value as head 1's field 1
    // yet shows "Yellow", so the name does not come from that value alone.
    EXPECT_EQ(rows[3][2], QStringLiteral("C"));
    EXPECT_EQ(rows[3][7], QStringLiteral("Yellow"));
}

struct StatisticsCase {
    const char *name;
    int head, field;
    TableSource::Patch solidFigures; // of field 1 when the case is a halftone
    TableSource::Patch figures;
    bool inch;
    QStringList cells; // 6 to 12, then 14
};

TEST_F(JobLogTest, StatisticsRowsFollowTheCellFormats)
{
    const double gain = DotArea(0.6, 1.5, 0);
    // Worked figures: 10 of 200 readings out of alarm is "5.0 %", and 100 m shows as "328.1 ft" in
    // inch mode. The spread is the root of the variance, sqrt(0.0004) = "0.020 D". A halftone's
    // mean and spread are turned into dot areas against its solid's mean, and "N.A." is shown when
    // the solid is lighter than the halftone or has no readings. The custom strip shows 1 of 3 as
    // "33.3 %" and leaves the length cells empty. No readings gives zeros rather than a division
    // by zero.
    const StatisticsCase cases[] = {
        { "solid in metres", 1, 1, {}, { 200, 10, 100, 1.5, 0.0004, {} }, false,
            { "200", "100.0 m", "10", "5.0 %", "1.50", "1.500 D", "0.020 D", "6.0 m" } },
        { "solid in feet", 1, 1, {}, { 200, 10, 100, 1.5, 0.0004, {} }, true,
            { "200", "328.1 ft", "10", "5.0 %", "1.50", "1.500 D", "0.020 D", "19.7 ft" } },
        { "halftone against its solid", 1, 2, { 10, 0, 0, 1.5, 0, {} }, { 4, 0, 1, 0.6, 0.0001, {} }, false,
            { "4", "1.0 m", "0", "0.0 %", "0.60", QString::asprintf("%.1f %%", gain),
                QString::asprintf("%.2f %%", DotArea(0.61, 1.5, 0) - gain), "0.0 m" } },
        { "halftone with a lighter solid", 1, 2, { 10, 0, 0, 0.5, 0, {} }, { 4, 0, 1, 0.6, 0, {} }, false,
            { "4", "1.0 m", "0", "0.0 %", "0.60", "N.A.", "N.A.", "0.0 m" } },
        { "halftone without solid readings", 1, 2, {}, { 4, 0, 1, 0.6, 0, {} }, false,
            { "4", "1.0 m", "0", "0.0 %", "0.60", "N.A.", "N.A.", "0.0 m" } },
        { "custom strip has no lengths", 2, 1, {}, { 3, 1, 5, 1.0, 0, {} }, false,
            { "3", "", "1", "33.3 %", "1.00", "1.000 D", "0.000 D", "" } },
        { "no readings", 1, 3, {}, {}, false,
            { "0", "0.0 m", "0", "0.0 %", "0.00", "0.000 D", "0.000 D", "0.0 m" } },
    };
    for (const StatisticsCase &c : cases) {
        source.patches.clear();
        // A halftone's figures are read against its solid at field 1, which must be present.
        if (c.field == 2)
            source.patches[{ c.head, 1 }] = c.solidFigures;
        source.patches[{ c.head, c.field }] = c.figures;
        JobLogOptions options;
        options.inch = c.inch;
        // Options are set before the reset, so the length unit applies to the rebuilt rows.
        log.setOptions(options);
        log.resetStatistics();
        log.refreshStatistics(c.field, c.head);
        const QStringList &row = log.measures().rows[log.measuresRow(c.head, c.field)];
        // Cells 6 to 12 and cell 14; cell 13 is not compared.
        QStringList cells = row.mid(6, 7);
        cells << row[14];
        EXPECT_EQ(cells, c.cells) << c.name;
    }
}

TEST_F(JobLogTest, EventAlarmAndSettingRowsAreNumberedAndStamped)
{
    // addEvent and addEventRow both number the row from 1 and stamp it with the clock. After 61 s
    // the stamp reads 10:16:31.
    log.addEvent(QStringLiteral("Job started"));
    clock.now += 61000;
    log.addEventRow(QStringLiteral("Paused, automatically"));
    log.addSettingsLine(QStringLiteral("1/2: 1.50->1.55"));
    // An alarm row takes its number, time and code from the caller, so 7 and 12 appear as passed.
    log.addAlarmRow(7, clock.now, 12, QStringLiteral("Cyan out of alarm"));
    EXPECT_EQ(log.events().rows[0], (QStringList { "1", "2026-12-13", "10:15:30", "Job started" }));
    EXPECT_EQ(log.events().rows[1], (QStringList { "2", "2026-12-13", "10:16:31", "Paused, automatically" }));
    EXPECT_EQ(log.settings().rows[0][3], QStringLiteral("1/2: 1.50->1.55"));
    EXPECT_EQ(
        log.alarms().rows[0], (QStringList { "7", "2026-12-13", "10:16:31", "12", "Cyan out of alarm" }));
    // clearRunGrids empties the events, alarms and settings grids.
    log.clearRunGrids();
    EXPECT_TRUE(log.events().rows.isEmpty());
    EXPECT_TRUE(log.alarms().rows.isEmpty());
    EXPECT_TRUE(log.settings().rows.isEmpty());
}

// A shift of flapping alarms: the newest rows are kept, the first trimming is said once among the
// events, and the next run starts afresh.
TEST_F(JobLogTest, AlarmRowsOfAShiftKeepTheNewest)
{
    // Enough rows to trim at least twice. The checks below show that only the oldest rows are
    // dropped, in order, that dropped plus kept equals added, and that a single event is written
    // however many trims happen.
    const int rows = JobLog::MaxAlarmRows + 2 * JobLog::AlarmRowsTrim + 5;
    for (int n = 1; n <= rows; ++n)
        log.addAlarmRow(n, clock.now, 3, QStringLiteral("Unit 1 Head 1 Deviation +7"));
    EXPECT_LE(log.alarms().rows.size(), JobLog::MaxAlarmRows);
    EXPECT_EQ(log.alarms().rows.last()[0], QString::number(rows));
    EXPECT_EQ(log.alarms().rows.first()[0].toInt(), log.alarmRowsDropped() + 1);
    EXPECT_EQ(log.alarmRowsDropped() + log.alarms().rows.size(), rows);
    ASSERT_EQ(log.events().rows.size(), 1);
    EXPECT_EQ(log.events().rows[0][3], QStringLiteral("More than 20000 alarm rows: the oldest are not kept"));
    log.clearRunGrids();
    // The dropped counter starts again at zero for the next run.
    EXPECT_EQ(log.alarmRowsDropped(), 0);
}

TEST_F(JobLogTest, CsvTakesMeasuresWithAnInkThenNumberedRowsWithHeaders)
{
    log.resetStatistics();
    log.addEvent(QStringLiteral("Stop, operator"));
    log.addAlarmRow(1, clock.now, 3, QStringLiteral("Head lost"));
    const QList<QStringList> rows = CsvRows(log.snapshot());
    // measures header + 4 patches, events header + 1, alarms header + 1, settings header only
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0][1], QStringLiteral("Head"));
    EXPECT_EQ(rows[5][0], QStringLiteral("No."));
    EXPECT_EQ(rows[6][3], QStringLiteral("Stop, operator"));
    EXPECT_EQ(rows[8][4], QStringLiteral("Head lost"));
    // From cell 3 on: the event text, quoted for its comma, then 7 empty quoted cells that pad the
    // 4-cell row to 11.
    EXPECT_EQ(CsvLine(rows[6]).section(QLatin1Char(','), 3),
        QStringLiteral("\"Stop, operator\",\"\",\"\",\"\",\"\",\"\",\"\",\"\""));
}

// The header cells follow the language's messages; a message the language lacks keeps the text,
// and the cells without a message (swatch, Alarm_D) keep theirs. The CSV takes the new headers.
TEST_F(JobLogTest, HeadersFollowTheLanguage)
{
    // A stub language: each listed message number gives "G<nr>", and any other gives an empty
    // string, which leaves the current header text in place. The measures column 9 takes message
    // 131 plus a " %" suffix.
    const QSet<int> german { 28, 31, 40, 124, 131, 211, 212, 213 };
    log.applyHeaderTexts(
        [&](int nr) { return german.contains(nr) ? QStringLiteral("G%1").arg(nr) : QString(); });
    EXPECT_EQ(log.references().header.mid(0, 4), (QStringList { QString(), "G213", "G212", "G211" }));
    EXPECT_EQ(log.references().header[6], QStringLiteral("Reference"));
    EXPECT_EQ(log.measures().header[8], QStringLiteral("G131"));
    EXPECT_EQ(log.measures().header[9], QStringLiteral("G131 %"));
    EXPECT_EQ(log.measures().header[13], QStringLiteral("Alarm_D"));
    EXPECT_EQ(log.alarms().header, (QStringList { "G40", "G28", "G31", "Code", "G124" }));
    EXPECT_EQ(log.events().header, (QStringList { "G40", "G28", "G31", "G124" }));
    log.resetStatistics();
    EXPECT_EQ(CsvRows(log.snapshot())[0][1], QStringLiteral("G213"));
}

// A job stopped before its first reading, and a job of a single ink, still give a whole report and
// CSV file: the patches are listed with no readings, no figure is made up.
TEST(JobLogEdgeTest, JobsWithoutReadingsOrWithOneInkExportWhole)
{
    // The log gets no statistics source here, and resetStatistics alone must give a whole export.
    struct Case {
        const char *name;
        int heads;
    };
    for (const Case &c : { Case { "no readings, two inks", 2 }, Case { "one ink", 1 } }) {
        SCOPED_TRACE(c.name);
        JobRecipe job;
        job.name = QStringLiteral("Edge");
        job.code = QStringLiteral("261213_180000");
        for (int h = 1; h <= c.heads; ++h) {
            job.head(h).strip = 1;
            job.head(h).fieldCount = 1;
            job.field(h, 1).reference = 140;
            job.field(h, 1).solidField = 1;
            job.field(h, 1).filter = 23;
        }
        ManualClock clock;
        JobLog log(job, clock);
        log.resetStatistics();
        QTemporaryDir dir;
        const ExportOutcome out
            = ExportJobFiles(log.snapshot(), dir.path(), QStringLiteral("2026-12-13 18:00"));
        ASSERT_TRUE(out.ok()) << out.problems.join('\n').toStdString();
        EXPECT_EQ(out.pages, 1);
        // One measures header, one row per head, and the headers of the three empty grids.
        EXPECT_EQ(out.csvRows, 1 + c.heads + 3); // measures header and rows, three empty grids' headers
        QFile csv(out.paths.csvFile);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        // No figure computed from zero readings may be written as NaN.
        EXPECT_FALSE(csv.readAll().contains("nan"));
    }
}

TEST_F(JobLogTest, TheEndOfJobKeepsTheNameTheRunStartedWith)
{
    log.resetStatistics();
    // endOfJobReport must use the name and code the run started with, not the job's current ones.
    job.name.clear(); // the console clears the job when the run ends
    job.code.clear();
    log.endOfJobReport(true);
    ASSERT_EQ(sink.calls.size(), 1);
    EXPECT_EQ(sink.calls[0].job, QStringLiteral("Folder 12"));
    EXPECT_TRUE(sink.calls[0].exportFiles);
    EXPECT_TRUE(sink.calls[0].preview);
}

TEST_F(JobLogTest, DisabledReportsProduceNothing)
{
    bool disabled = true;
    // The log reads the flag through this pointer, so the bool must live as long as the log uses
    // it; while it is true, neither report call reaches the sink.
    log.setReportsDisabledFlag(&disabled);
    log.endOfJobReport(false);
    log.ExportAndReport(false, true);
    EXPECT_TRUE(sink.calls.isEmpty());
}

TEST_F(JobLogTest, ColourQualityComparesEveryReadingWithTheReference)
{
    // a flat grey reference spectrum gives a neutral reference colour
    for (int i = 0; i < SpectralPoints; ++i)
        job.field(1, 1).spectrum.addPoint(400 + 10 * i, 0.2);
    log.resetStatistics();
    // The test takes the Lab of a curve filled with 200 as the reference colour of the flat 0.2
    // spectrum.
    SpectralCurve curve {};
    curve.fill(200);
    const Lab reference = CurveToLab(curve);
    const Lab near { reference.L + 1, reference.a, reference.b };
    const Lab far { reference.L + 10, reference.a, reference.b };
    // Colour differences of 1, 1 and 10 give a mean ΔE*ab of (1 + 1 + 10) / 3 = 4.0; the largest
    // ΔE00 is that of the far reading.
    for (const Lab &measured : { near, near, far }) {
        source.patches[{ 1, 1 }] = { 1, 0, 0, 1.5, 0, measured };
        log.refreshStatistics(1, 1);
    }
    const PatchColourQuality &q = log.quality(1, 1);
    EXPECT_EQ(q.count(), 3);
    EXPECT_NEAR(q.meanDeltaEab(), 4.0, 1e-9);
    EXPECT_NEAR(q.maxDeltaE00(), DeltaE2000(reference, far), 1e-9);
    EXPECT_NEAR(q.deviationShare(), 200.0 / 3, 1e-9); // 10 is beyond 5
    EXPECT_NEAR(q.variationShare(), 200.0 / 3, 1e-9); // 9 from the OK print is beyond 4
    // a patch without a spectral reference has no colour figures
    source.patches[{ 1, 3 }] = { 1, 0, 0, 1.0, 0, near };
    // Field 3 has no spectral reference, so readings of it add nothing to its colour figures.
    log.refreshStatistics(3, 1);
    EXPECT_EQ(log.quality(1, 3).count(), 0);
}

struct CapabilityCase {
    const char *name;
    double mean, deviation, reference, alarm;
    std::optional<Capability> expected;
};

TEST(ColourQualityTest, CapabilityAgainstTheAlarmLimits)
{
    // The limits are reference ± alarm. Cp is alarm / (3 σ), so 0.06 / 0.03 = 2. Cpk takes the
    // distance to the nearer limit: (0.06 - 0.03) / 0.03 = 1 off centre, and (0.06 - 0.10) / 0.03
    // = -4/3 outside. A zero spread or a zero alarm limit gives no figure.
    const CapabilityCase cases[] = {
        { "centred", 1.5, 0.01, 1.5, 0.06, Capability { 2.0, 2.0 } },
        { "off centre", 1.53, 0.01, 1.5, 0.06, Capability { 2.0, 1.0 } },
        { "outside", 1.6, 0.01, 1.5, 0.06, Capability { 2.0, -4.0 / 3 } },
        { "no spread", 1.5, 0, 1.5, 0.06, std::nullopt },
        { "no alarm limit", 1.5, 0.01, 1.5, 0, std::nullopt },
    };
    for (const CapabilityCase &c : cases) {
        const auto got = DensityCapability(c.mean, c.deviation, c.reference, c.alarm);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(got->cp, c.expected->cp, 1e-9) << c.name;
            EXPECT_NEAR(got->cpk, c.expected->cpk, 1e-9) << c.name;
        }
    }
    EXPECT_EQ(IsoSolidTolerances(3).variation, 5);
    EXPECT_EQ(IsoSolidTolerances(23).variation, 4);
    EXPECT_EQ(IsoSolidTolerances(64).deviation, 5);
}

} // namespace
} // namespace tintor
