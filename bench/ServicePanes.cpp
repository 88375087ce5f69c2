// The service window's panes fed at the link's rate: two heads deliver about 250 frame lines a
// second in all. Each iteration appends a batch of frame lines to a head pane (with its trim of
// 500 lines beyond 1520) and to the service pane, then brings the window's text views up to date
// as its 250 ms refresh does; the figure is lines per second the panes take.
#include "HeadProtocol.h"
#include "LineModel.h"
#include "PaneFeed.h"
#include "ScreenBenchMain.h"

#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

using namespace tintor;

// One 99-character measurement frame of head 0.
QByteArray frame(int repeat, int patch)
{
    QByteArray line = QByteArray("T0 ") + QByteArray::number(repeat).rightJustified(8, ' ') + ' '
        + QByteArray::number(patch).rightJustified(2, ' ');
    for (int k = 0; k < 15; ++k)
        line += ' ' + QByteArray::number((repeat * 7 + patch * 13 + k * 101) % 4000).rightJustified(4, ' ');
    line += "  4001  50";
    return line.left(99);
}

// batch: lines between two refreshes (a 250 ms refresh at 250 lines a second: about 63).
void PanesAtLinkRate(benchmark::State &state)
{
    const int batch = static_cast<int>(state.range(0));
    LineModel head(HeadProtocol::HeadPaneLimit, HeadProtocol::HeadPaneTrim);
    LineModel service(HeadProtocol::ServiceLimit);
    QPlainTextEdit headView, serviceView;
    PaneFeed headFeed(head, headView), serviceFeed(service, serviceView);
    std::vector<QByteArray> lines;
    for (int i = 0; i < 4096; ++i)
        lines.push_back(frame(i / 8, i % 8));
    size_t next = 0;
    // Full panes, as after a few minutes of a run.
    for (int i = 0; i < HeadProtocol::HeadPaneLimit; ++i)
        head.append(std::string_view(lines[i % lines.size()].constData(), 99));
    headFeed.refresh();
    serviceFeed.refresh();
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            const QByteArray &line = lines[next++ % lines.size()];
            head.append(std::string_view(line.constData(), 99));
            service.append(std::string_view(line.constData(), 99));
        }
        headFeed.refresh();
        serviceFeed.refresh();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["lines/s"]
        = benchmark::Counter(static_cast<double>(state.iterations() * batch), benchmark::Counter::kIsRate);
}
BENCHMARK(PanesAtLinkRate)->Arg(1)->Arg(63)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runScreenBenchmarks(argc, argv);
}
