/*
 * Shows the alarm list model in an AlarmListView and checks its accessible name, column widths and
 * row height. It also checks that the vertical scroll bar follows the model's top row, one lower
 * because model row 1 is view row 0. When TINTOR_ALARM_LIST_SHOT is set, the test also saves a
 * picture of the view to that path. TINTOR_ALARM_LIST_WAIT then keeps the window open for that
 * many milliseconds.
 */
#include "AlarmListView.h"

#include "EvaluationFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

TEST(AlarmListViewTest, ShowsTheListAsTheGridAndFollowsItsTopRow)
{
    EvaluationRig rig;
    AlarmSettings s = rig.alarms.settings();
    s.showPrealarm = true;
    rig.alarms.setSettings(s);
    rig.alarms.alarmList().setTitles(
        { QStringLiteral("Nr"), QStringLiteral("Time"), QStringLiteral("Code"), QStringLiteral("Text") });
    AlarmListView view(rig.alarms.alarmList());
    // Height for eight rows plus 4 pixels, fewer rows than the list will hold so that the scroll
    // bar gets a range.
    view.resize(620, AlarmListModel::RowHeight * 8 + 4);
    view.show();
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Alarm list"));
    EXPECT_EQ(view.columnWidth(0), 40);
    EXPECT_EQ(view.columnWidth(3), 437);
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), 21);

    rig.run.lost[1] = false;
    // Eleven changes spread over units 1 to 4 and heads 1 and 2. They are pre-alarms when k is a
    // multiple of 3 and alarms otherwise, and positive deviations only on odd k. The changes are
    // 1700 ms apart.
    for (int k = 0; k < 11; ++k) {
        rig.alarms.applyPanelClass(
            1 + k % 4, 1 + k % 2, k % 3 ? FieldClass::Alarm : FieldClass::Prealarm, k % 2 ? 12 + k : -6 - k);
        rig.clock.advance(1700);
    }
    rig.alarms.raiseLostHead(2);
    QApplication::processEvents();
    const AlarmListModel &list = rig.alarms.alarmList();
    const QScrollBar *bar = view.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // The bar sits at the model's top row minus one, capped at its maximum.
    EXPECT_EQ(bar->value(), std::min(list.topRow() - 1, bar->maximum()));
    rig.alarms.alarmList().setTopRow(3);
    // Setting the model's top row to 3 moves the bar to 2, and the up button then moves both by
    // one.
    EXPECT_EQ(bar->value(), 2);
    rig.alarms.alarmList().btnUpClick();
    EXPECT_EQ(bar->value(), 1);
    // View row 0 shows model row 1.
    EXPECT_EQ(view.model()->data(view.model()->index(0, 2)).toString(), list.cell(1, 2));

    const QByteArray shot = qgetenv("TINTOR_ALARM_LIST_SHOT");
    if (!shot.isEmpty()) {
        view.move(200, 560);
        view.setWindowTitle(QStringLiteral("sgAlarm"));
        // Several rounds of event processing let the moved window paint before it is grabbed.
        for (int k = 0; k < 30; ++k)
            QApplication::processEvents();
        view.grab().save(QString::fromLocal8Bit(shot));
        const QByteArray wait = qgetenv("TINTOR_ALARM_LIST_WAIT");
        if (!wait.isEmpty()) {
            // The value is read as milliseconds; text that is not a number gives 0, so the wait
            // ends at once.
            QDeadlineTimer deadline(wait.toInt());
            while (!deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
}

} // namespace
