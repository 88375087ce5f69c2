// A held button repeats its click, on the clock of the test.
#include "AutoRepeat.h"

#include "AlarmListModel.h"
#include "ConsoleCycle.h"
#include "ConsoleTestSupport.h"
#include "FrameDialogs.h"
#include "FrameProcessor.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"
#include "ServiceStatusBar.h"
#include "ShutdownSequence.h"
#include "TFrmMain.h"
#include "tests/common/TestContext.h"
#include "tests/frame/FrameTestSupport.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

TEST(AutoRepeat, AHeldButtonRepeatsAfter400MsThenEvery100Ms)
{
    struct Case {
        uint32_t held;
        size_t repeats;
    };
    // Held for 1 s: seven repeats, which with the press's own click make eight steps.
    const Case cases[] = { { 300, 0 }, { 400, 1 }, { 499, 1 }, { 500, 2 }, { 1000, 7 }, { 3000, 27 } };
    for (const Case &c : cases) {
        test::SchedulingClock clock;
        test::ManualTimer timer(clock);
        AutoRepeat repeat(&timer);
        std::vector<std::pair<uint32_t, int>> clicks;
        QObject::connect(&repeat, &AutoRepeat::repeatClick, [&](int button) {
            clicks.push_back({ clock.tick(), button });
        });
        const uint32_t pressed = clock.tick();
        repeat.press(AutoRepeat::AlarmDown);
        clock.advance(c.held);
        repeat.release();
        clock.advance(2000); // nothing more once released
        ASSERT_EQ(clicks.size(), c.repeats) << c.held;
        for (size_t i = 0; i < clicks.size(); ++i) {
            EXPECT_EQ(clicks[i].first - pressed, 400 + 100 * i) << c.held;
            EXPECT_EQ(clicks[i].second, AutoRepeat::AlarmDown);
        }
    }
}

} // namespace
