// A one-hour job played back as the heads through the whole path of the program: the replayed
// heads' bytes on the link, the line assembler, the frame processing, the console's evaluation and
// alarms, and the recording into the new job's table. The job: the demo's two heads (8 and 18
// patches), 2.5 m/s, a 600 mm repeat, about 390 000 frames. Timed from "Run" until every frame is
// recorded and flushed; counter "x real time": one hour over that time. "Stop s": the job's end
// afterwards (job row, end-of-job report and export), not in the time.
#include "ConsoleAssembly.h"
#include "HeadService.h"
#include "MeasurementTable.h"
#include "ProgramServices.h"
#include "RecordedTable.h"
#include "ReplayHeadPort.h"
#include "ScreenBenchMain.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

using namespace tintor;

class StepClock final : public WallClock
{
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms); }
    qint64 msecsSinceEpoch() const override { return ms; }
    qint64 ms = QDateTime(QDate(2026, 3, 2), QTime(6, 0)).toMSecsSinceEpoch();
};

// One hour of the demo job's frames, as Tintor records them.
QString recordHour(const QString &folder)
{
    constexpr int Repeats = 15000; // 2.5 m/s over 600 mm: 4.17 repeats a second
    constexpr double RepeatMs = 3600000.0 / Repeats;
    StepClock clock;
    const qint64 start = clock.ms;
    MeasurementTable table(clock);
    table.setFolder(folder);
    if (!table.OpenMeasurementTable(QStringLiteral("Hour")))
        return {};
    table.WriteToDiskTimer().stop();
    MeasurementRecord record;
    record.speed = 25;
    record.ref = 4000;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        for (int head = 0; head < 2; ++head) {
            const int patches = head == 0 ? 8 : 18;
            for (int patch = 0; patch < patches; ++patch) {
                clock.ms = start + static_cast<qint64>(repeat * RepeatMs) + head * 60 + patch * 3;
                record.mk = static_cast<int16_t>(head);
                record.bogenNr = repeat;
                record.feldNr = static_cast<int16_t>(patch);
                for (int c = 0; c < MeasurementRecord::Channels; ++c)
                    record.channel[static_cast<size_t>(c)]
                        = 300 + 40 * c + 7 * patch + (repeat * 13 + c) % 17;
                record.black = 1000;
                table.AppendMeasurement(record);
            }
        }
        if (repeat % 1000 == 999)
            table.flush();
    }
    table.CloseMeasurementTable();
    return table.path();
}

void ReplayOneHourJob(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("TINTOR_HOME", home.path().toLocal8Bit());
    qputenv("TINTOR_OPC_PIPE", QByteArray("tintor-bench-no-pipe"));
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tintor-tool"));
    if (QProcess::execute(tool, { QStringLiteral("demo-data") }) != 0) {
        state.SkipWithError("tintor-tool demo-data failed");
        return;
    }
    const QString path = recordHour(QDir(home.path()).filePath(QStringLiteral("Recorded")));
    for (auto _ : state) {
        RecordedTable recorded;
        QString error;
        if (!recorded.load(path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const int frames = recorded.count();
        ProgramServices services;
        test::GoodDisplay display;
        TintorProgram program(
            services, QString(), { .display = &display, .replay = &recorded, .replaySpeed = 0 });
        if (program.start() != StartupSequence::Outcome::RunLoop) {
            state.SkipWithError("the program did not start");
            return;
        }
        ConsoleAssembly *console = program.console();
        auto *port = dynamic_cast<ReplayHeadPort *>(program.headService()->api().device());
        QElapsedTimer took;
        took.start();
        if (!console->runTemplate(QStringLiteral("Demo"), error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        console->cycle().btnOKClick();
        uint32_t waiting = 0;
        while (!port->finished() || (port->queueStatus(waiting) == FT_OK && waiting > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The last records written: the table's flush.
        console->measurementTable().flush();
        const double seconds = took.elapsed() / 1000.0;
        QElapsedTimer stopping;
        stopping.start();
        console->cycle().StopJob();
        state.counters["Stop s"] = stopping.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["frames"] = frames;
        state.counters["sent"] = port->sent();
        state.counters["recorded"] = static_cast<double>(
            console->measurementTable().storedPerHead()[0] + console->measurementTable().storedPerHead()[1]);
        state.counters["x real time"] = 3600.0 / seconds;
    }
}

BENCHMARK(ReplayOneHourJob)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runScreenBenchmarks(argc, argv);
}
