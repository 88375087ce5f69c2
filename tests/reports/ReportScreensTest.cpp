/*
 * Widget tests of the report screens. TFrmLog shows a JobLog's grids, exports through
 * JobExportService and brings back the page shown last. TFrmPreview, opened through
 * PreviewWindows, pages through a report snapshot. ExportProgressWindow follows a running export
 * and cancels it. A shared check requires an accessible name on every named button, table, tab
 * widget and label of each screen.
 */
#include "ExportProgressWindow.h"
#include "FileRegistryStore.h"
#include "JobExport.h"
#include "JobLog.h"
#include "ReadingClock.h"
#include "TFrmLog.h"
#include "TFrmPreview.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tintor
{
namespace
{

// A constant time, so every stamp in these screens is the same on each run.
class FixedClock final : public ReadingClock
{
public:
    uint32_t tick() const override { return 0; }
    qint64 msecsSinceEpoch() const override { return 1'765'620'000'000; }
};

// Head 1 with two fields, giving two rows in both the reference and colour grids.
JobRecipe demoJob()
{
    JobRecipe job;
    job.name = QStringLiteral("Screen job");
    job.code = QStringLiteral("261213_120000");
    job.head(1).strip = 1;
    job.head(1).fieldCount = 2;
    for (int f = 1; f <= 2; ++f) {
        job.field(1, f).reference = 140;
        job.field(1, f).solidField = f;
        job.field(1, f).filter = 23;
        job.field(1, f).colour = 0x00FFFF00;
    }
    return job;
}

void expectAccessibleNames(const QWidget &window)
{
    // The controls the screen makes (Qt's own parts of a control, like a tab bar's scroll arrows,
    // carry no object name).
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        // Controls with no object name, and Qt's own parts named "qt_...", are skipped.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTableWidget *>(w)
            || qobject_cast<const QTabWidget *>(w) || qobject_cast<const QLabel *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->objectName().toStdString() << " in " << window.windowTitle().toStdString();
        }
    }
}

TEST(ReportScreensTest, LogScreenShowsTheGridsAndKeepsItsPage)
{
    test::TempHome home;
    FileRegistryStore store;
    JobRecipe job = demoJob();
    FixedClock clock;
    JobLog log(job, clock);
    log.resetStatistics();
    log.addEvent(QStringLiteral("Job started"));
    log.addAlarmRow(1, clock.msecsSinceEpoch(), 4, QStringLiteral("Cyan out of alarm"));
    QTemporaryDir meas;
    JobExportService exports([&] { return meas.path(); });
    log.setReportSink(&exports);
    TFrmLog screen(log, exports, store);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Tintor - Logfiles"));
    EXPECT_EQ(screen.sgRef->rowCount(), 2);
    EXPECT_EQ(screen.sgColors->rowCount(), 2);
    EXPECT_EQ(screen.sgEvents->item(0, 3)->text(), QStringLiteral("Job started"));
    EXPECT_EQ(screen.sgAlarms->item(0, 4)->text(), QStringLiteral("Cyan out of alarm"));
    expectAccessibleNames(screen);
    // A row added while the screen is shown appears after the event loop ran.
    log.addSettingsLine(QStringLiteral("1/1: 1.40->1.45"));
    // The new settings row reaches the screen only through the event loop, not during the call.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.sgSettings->rowCount(), 1);
    // "Export" writes the files; the state line names them.
    screen.btnExportClick();
    exports.waitUntilDone();
    EXPECT_TRUE(exports.lastOutcome().ok());
    EXPECT_TRUE(screen.lExport->text().contains(QStringLiteral(".pdf")));
    // The page shown last comes back with the window.
    screen.PageControl->setCurrentIndex(2);
    screen.btnCloseClick();
    // The second window gets the same store and log and must open on page index 2 again.
    TFrmLog again(log, exports, store);
    again.show();
    EXPECT_EQ(again.PageControl->currentIndex(), 2);
}

TEST(ReportScreensTest, PreviewPagesThroughTheReport)
{
    JobRecipe job = demoJob();
    FixedClock clock;
    JobLog log(job, clock);
    log.resetStatistics();
    for (int i = 0; i < 300; ++i)
        log.addEvent(QStringLiteral("Event %1").arg(i + 1));
    PreviewWindows previews;
    previews.showReport(log.snapshot());
    TFrmPreview *preview = previews.current();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Tintor - Preview"));
    ASSERT_GT(preview->pageCount(), 1);
    EXPECT_EQ(preview->lPageCount->text(), QStringLiteral("1/%1").arg(preview->pageCount()));
    EXPECT_FALSE(preview->btnPrevious->isEnabled());
    preview->btnNextClick();
    EXPECT_EQ(preview->currentPage(), 2);
    preview->btnPreviousClick();
    // A second "previous" on page 1 leaves the page at 1.
    preview->btnPreviousClick();
    EXPECT_EQ(preview->currentPage(), 1);
    expectAccessibleNames(*preview);
    // A new report closes the open preview first.
    previews.showReport(log.snapshot());
    // showReport closes the old preview with a deferred delete; running those deletions shows that
    // current() then points at the new window, not at a deleted one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(previews.current(), nullptr);
}

// The window over the console follows the export that runs after "Stop" and cancels it: no file is
// left behind, and the window goes away when the export has ended.
TEST(ReportScreensTest, ExportWindowFollowsTheExportAndCancelsIt)
{
    QTemporaryDir dir;
    JobExportService exports([&dir] { return dir.path(); });
    ExportProgressWindow window(exports);
    expectAccessibleNames(window);
    EXPECT_FALSE(window.isVisible());

    JobLogData data;
    data.jobName = QStringLiteral("Long job");
    data.jobCode = QStringLiteral("261213_120000");
    data.alarms.header = { QStringLiteral("No."), QStringLiteral("Alarm") };
    // 30000 rows keep the export running long enough to be cancelled while it is under way.
    for (int i = 1; i <= 30000; ++i)
        data.alarms.rows.append({ QString::number(i), QStringLiteral("Unit %1 out of alarm").arg(i) });
    exports.produceReport(data, true, false);
    // produceReport shows the window at once, and a click on Cancel disables the button until the
    // export ends.
    EXPECT_TRUE(window.isVisible());
    window.btnCancel->click();
    EXPECT_FALSE(window.btnCancel->isEnabled());
    exports.waitUntilDone();
    EXPECT_TRUE(exports.lastOutcome().cancelled);
    EXPECT_FALSE(window.isVisible());
    // A cancelled export leaves no PDF file, and the window hides itself once the export has
    // ended.
    EXPECT_FALSE(QFile::exists(exports.lastOutcome().paths.pdfFile));
}

} // namespace
} // namespace tintor
