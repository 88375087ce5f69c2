// The end-of-job export of an 8-hour job at the head emulator's fastest web speed: 99.9 m/s with
// the 600 mm print repeat gives a repeat every 6 ms, and every repeat reads the 64 fields of each
// of the 4 heads: 8 h x 3600 s x 1000 / 6 repeats x 256 fields = 1 228 800 000 recorded rows.
// The export reads the log's grids (one statistics row per patch, kept current while the job
// runs), so its cost follows the rows of the grids: 256 patches, and the alarm rows an 8-hour job
// writes when every one of the 64 panels reports an alarm once a minute (30 720 rows), 500 events and 200 setting changes.
#include "BenchMain.h"
#include "JobExport.h"
#include "JobLog.h"
#include "ReadingClock.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace tintor
{
namespace
{

constexpr qint64 RepeatsIn8Hours = 8LL * 3600 * 1000 / 6;
constexpr qint64 RecordedRows = RepeatsIn8Hours * HeadPositions * PatchSlots;

class Clock final : public ReadingClock
{
public:
    uint32_t tick() const override { return 0; }
    qint64 msecsSinceEpoch() const override { return now; }
    qint64 now = 1'765'620'000'000;
};

class EightHourFigures final : public PatchStatisticsSource
{
public:
    qint64 readingCount(int, int) const override { return RepeatsIn8Hours; }
    qint64 outOfAlarmCount(int field, int) const override { return RepeatsIn8Hours / (50 + field); }
    double webMetres(int, int) const override { return RepeatsIn8Hours * 0.6; }
    double meanDensity(int field, int) const override { return 1.2 + field / 1000.0; }
    double densityVariance(int, int) const override { return 0.0004; }
    std::optional<Lab> measuredColour(int field, int) const override { return Lab { 50.0 + field / 10.0, -30, -40 }; }
};

JobLogData eightHourJob(JobRecipe &job)
{
    job.name = QStringLiteral("Eight hours");
    job.code = QStringLiteral("261213_060000");
    job.paperLength = 6000;
    for (int h = 1; h <= HeadPositions; ++h) {
        job.head(h).strip = 1;
        job.head(h).fieldCount = PatchSlots;
        for (int f = 1; f <= PatchSlots; ++f) {
            JobRecipe::Field &field = job.field(h, f);
            field.reference = 120 + f;
            field.alarm = 10;
            field.prealarm = 5;
            field.filter = 23;
            field.solidField = f;
            field.colour = 0x00C0A000;
            for (int i = 0; i < SpectralPoints; ++i)
                field.spectrum.addPoint(400 + 10 * i, 0.1 + i / 40.0);
        }
    }
    static Clock clock;
    static EightHourFigures figures;
    JobLog log(job, clock);
    log.setStatisticsSource(&figures);
    log.resetStatistics();
    for (int h = 1; h <= HeadPositions; ++h)
        for (int f = 1; f <= PatchSlots; ++f)
            log.refreshStatistics(f, h);
    for (int i = 0; i < 500; ++i)
        log.addEvent(QStringLiteral("Web stopped, continue %1").arg(i));
    for (int i = 0; i < 200; ++i)
        log.addSettingsLine(QStringLiteral("%1/%2: 1.20->1.25").arg(i % 4 + 1).arg(i % 64 + 1));
    // every panel once a minute: 64 x 480
    for (int i = 0; i < 64 * 8 * 60; ++i)
        log.addAlarmRow(i + 1, clock.now + i * 937LL, 10 + i % 8, QStringLiteral("Unit %1 out of alarm").arg(i % 16 + 1));
    return log.snapshot();
}

void BM_EndOfJobExport(benchmark::State &state)
{
    JobRecipe job;
    const JobLogData data = eightHourJob(job);
    QTemporaryDir dir;
    ExportOutcome outcome;
    for (auto _ : state) {
        outcome = ExportJobFiles(data, dir.path(), QStringLiteral("2026-12-13 14:00"));
        if (!outcome.ok())
            state.SkipWithError("export failed");
    }
    state.counters["recorded_rows"] = double(RecordedRows);
    state.counters["csv_rows"] = outcome.csvRows;
    state.counters["pdf_pages"] = outcome.pages;
    state.counters["alarm_rows"] = double(data.alarms.rows.size());
}
BENCHMARK(BM_EndOfJobExport)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace tintor

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    return tintor::bench::runBenchmarks(argc, argv);
}
