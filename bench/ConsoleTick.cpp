// The console's update tick during a run with four heads and 64 fields each: the supervision
// alone, and the supervision with the screen drawing the picture of 64 colour panels.
#include "ConsoleCycle.h"
#include "HeadClock.h"
#include "HeadService.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"
#include "ProgramServices.h"
#include "ScreenBenchMain.h"
#include "ShutdownSequence.h"
#include "SingleInstance.h"
#include "SystemCommands.h"
#include "TFrmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tintor;

namespace
{

// Real time for the ticks; waits return at once (nothing is armed during the measurement).
class BenchClock final : public HeadClock
{
public:
    BenchClock() { timer_.start(); }
    uint32_t tick() override { return static_cast<uint32_t>(timer_.elapsed()) + 1000; }
    void wait(int) override { }
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer timer_;
};

struct RunningConsole {
    RunningConsole()
    {
        heads.api().setReportErrors(false);
        for (int h = 1; h <= 4; ++h) {
            job.head(h).strip = 1;
            job.head(h).fieldCount = 64;
            for (int u = 1; u <= 16; ++u)
                job.head(h).panelSlots[static_cast<size_t>(u - 1)] = static_cast<uint8_t>(u * 4);
            for (int f = 1; f <= 64; ++f)
                job.field(h, f).colour = 0x102030 * (f % 7);
        }
        settings.pressType = 1;
        for (int message : { 270, 271, 272, 273 })
            texts.setMessage(message, QStringLiteral("Message %1").arg(message));
        cycle = std::make_unique<ConsoleCycle>(job, model, heads.link(), heads.protocol(), clock, settings,
            texts, upd, start, multi, ConsoleCycle::Outputs {});
        cycle->create(0, false, 4, 7); // four heads, 16 colour units
        cycle->acceptJob(QStringLiteral("Bench"), QStringLiteral("1"));
        // The running state without arming: job running, recording, measuring.
        ConsoleRunState &state = cycle->state();
        state.jobRunning = true;
        state.recording = true;
        cycle->ShowMode(2);
        for (int h = 0; h < 4; ++h)
            heads.protocol().setHeadPresent(h, true);
    }

    // Every head delivered data just now, as during production, and every one of the 64 panels
    // shows a new deviation and glyph (the worst case of a tick).
    void freshData()
    {
        const uint32_t now = clock.tick();
        for (HeadState &head : model.heads)
            head.lastDataTick = now;
        ++round;
        for (int h = 1; h <= 4; ++h)
            for (int u = 1; u <= 16; ++u) {
                PanelSlot &slot = cycle->panels().slot(u, h);
                slot.deviationText = QString::number((u * h + round) % 40 - 20);
                slot.buttonText = (round + u) % 2 ? QStringLiteral("OK") : QStringLiteral("\u2191");
            }
    }

    int round = 0;

    QTemporaryDir home;
    // The program folder is the temporary one before anything below looks for it.
    const bool homeChosen = qputenv("TINTOR_HOME", home.path().toLocal8Bit());
    BenchClock clock;
    MeasurementModel model;
    HeadService heads { model, &clock }; // the head link as the program composes it
    JobRecipe job;
    FixedConsoleSettings settings;
    LanguageTexts texts;
    QtConsoleTimer upd { 150 };
    QtConsoleTimer start { 400 };
    QtConsoleTimer multi { 250 };
    std::unique_ptr<ConsoleCycle> cycle;
};

void BM_UpdateTickSupervision(benchmark::State &state)
{
    RunningConsole console;
    for (auto _ : state) {
        console.freshData();
        console.cycle->supervisor().UpdTimerTimer();
    }
}
BENCHMARK(BM_UpdateTickSupervision)->Unit(benchmark::kMicrosecond);

void BM_UpdateTickWithScreen(benchmark::State &state)
{
    RunningConsole console;
    ProgramServices program;
    FrameDialogs dialogs;
    ProcessSystemCommands commands(program.context().settingsStore);
    SingleInstance instance(QStringLiteral("TintorTickBench"), nullptr, QDir::tempPath());
    ShutdownSequence shutdown(program.context(), commands, instance);
    TFrmMain screen(program.context(), dialogs, shutdown, commands);
    screen.attachConsole(console.cycle.get());
    screen.show();
    for (auto _ : state) {
        console.freshData();
        console.cycle->supervisor().UpdTimerTimer();
        screen.refresh();
        QCoreApplication::processEvents(); // layout and paint of what changed
    }
}
BENCHMARK(BM_UpdateTickWithScreen)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runScreenBenchmarks(argc, argv);
}
