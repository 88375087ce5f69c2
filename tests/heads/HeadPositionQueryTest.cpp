/*
 * Checks that HeadPositionQuery, once started, sends one position query per timer tick through a
 * PositionQuerySender. It cycles positions 0 to 3 twice at a 450 ms interval and then stops its
 * timer. A restart begins again at position 0.
 */
#include "HeadPositionQuery.h"

#include <gtest/gtest.h>

using namespace tintor;

TEST(HeadPositionQuery, EveryPositionIsAskedTwiceThenTheTimerStops)
{
    struct Asked final : PositionQuerySender {
        void SendPositionQuery(int position) override { positions.push_back(position); }
        std::vector<int> positions;
    } sender;
    std::vector<int> &asked = sender.positions;
    HeadPositionQuery query(sender);
    query.QueryHeadPositions();
    EXPECT_TRUE(query.POSTimer().isActive());
    EXPECT_EQ(query.POSTimer().interval(), 450);
    // Eight ticks make two rounds over four positions. The timer must still be active before the
    // last tick.
    for (int tick = 0; tick < 8; ++tick) {
        EXPECT_TRUE(query.POSTimer().isActive()) << tick;
        query.POSTimerTimer();
    }
    EXPECT_FALSE(query.POSTimer().isActive());
    EXPECT_EQ(asked, (std::vector<int> { 0, 1, 2, 3, 0, 1, 2, 3 }));

    // the button again starts from position 0
    asked.clear();
    query.QueryHeadPositions();
    query.POSTimerTimer();
    EXPECT_EQ(asked, std::vector<int> { 0 });
}
