// The trend chart at the link's full rate: opening and drawing eight hours of one field (about
// 100 000 readings at the fastest web speed), and what each new reading costs the open chart while
// it follows the readings, from the evaluation of the reading to the chart's series, with the
// chart's window the default 200 readings and the whole eight hours.
#include "ColourPanels.h"
#include "EvaluationBenchRig.h"
#include "ScreenBenchMain.h"
#include "TFrmChart.h"
#include "TFrmSpecChart.h"
#include "TrendCharts.h"

#include <QLabel>
#include <QLineSeries>
#include <QPixmap>
#include <memory>

using namespace tintor;
using namespace tintor::bench;

namespace
{

constexpr int EightHours = 100000;

// The console's evaluation feeding the real charts and their screens (off screen, 1024 x 768).
struct ChartConsole {
    Console console;
    ConsoleRunState state;
    ConsoleDisplay display;
    ColourPanels panels { console.job, state, display, console.texts };
    TrendCharts charts { ChartPeers {
        console.job, console.evaluation, panels, state, display, console.texts } };
    QWidget screen;
    QWidget *status = new QWidget(&screen);
    QWidget *main = new QWidget(&screen);
    QWidget *bottom = new QWidget(&screen);
    QLabel *logo = new QLabel(status);
    ChartPlaces places { &screen, status, main, bottom, logo };
    TFrmChart chart { charts, places, console.texts };
    TFrmSpecChart spectrum { charts, places };
    qint64 n = 0;

    explicit ChartConsole(int window, int readings)
    {
        screen.setGeometry(0, 0, 1024, 768);
        status->setGeometry(0, 0, 1024, 81);
        main->setGeometry(0, 81, 1024, 537);
        bottom->setGeometry(0, 618, 1024, 150);
        ChartSettings settings;
        settings.window = window;
        charts.setSettings(settings);
        console.evaluation.setCharts(&charts);
        console.job.field(1, 1).alarm = 10;
        screen.show();
        for (int i = 0; i < readings; ++i)
            read();
        panels.selectField(1, 1);
    }
    // A reading of field 1 of head 1, one repeat later.
    void read()
    {
        PatchReading &r = console.readings[0];
        r.curve[14] = 1200 + 130 * std::sin(static_cast<double>(n) * 0.01);
        r.repeatCounter = static_cast<int>(++n);
        console.model.counters.webPosition = r.repeatCounter;
        console.evaluation.AddReading(r);
    }
};

void BM_OpenEightHours(benchmark::State &state)
{
    auto c = std::make_unique<ChartConsole>(EightHours, EightHours);
    QPixmap picture(c->chart.size().isEmpty() ? QSize(1024, 537) : c->chart.size());
    for (auto _ : state) {
        c->charts.CloseTrendChart();
        c->charts.ShowTrendChart(1, 1);
        c->chart.render(&picture);
    }
    state.counters["points_drawn"] = static_cast<double>(c->chart.series()->count());
    state.counters["readings"] = static_cast<double>(c->console.evaluation.history(1, 1).size());
}
BENCHMARK(BM_OpenEightHours)->Unit(benchmark::kMillisecond);

// The open chart's work for one reading (drawing comes with the screen's next paint, once for
// all the readings in between).
void BM_OnlineReading(benchmark::State &state)
{
    const auto window = static_cast<int>(state.range(0));
    auto c = std::make_unique<ChartConsole>(window, EightHours);
    c->charts.ShowTrendChart(1, 1);
    for (auto _ : state)
        c->read();
    state.counters["points_drawn"] = static_cast<double>(c->chart.series()->count());
}
BENCHMARK(BM_OnlineReading)->Arg(200)->Arg(EightHours)->Unit(benchmark::kMicrosecond);

// The same reading without a chart open: the evaluation alone, for comparison.
void BM_ReadingChartClosed(benchmark::State &state)
{
    auto c = std::make_unique<ChartConsole>(200, EightHours);
    for (auto _ : state)
        c->read();
}
BENCHMARK(BM_ReadingChartClosed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runScreenBenchmarks(argc, argv);
}
