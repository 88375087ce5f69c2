// The service window on its own: the close request of a modified trigger grid, the page kept
// between showings, the panes following the head protocol's panes, and the controls' names.
#include "TFrmService.h"

#include "HeadService.h"
#include "MeasurementModel.h"
#include "MeasurementPages.h"
#include "TriggerStripStore.h"
#include "tests/common/JobDatabaseFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// One trigger is stored before the window is built. ctx.dialogs supplies the reply to
// confirmations, and shown lists each dialog as "kind: text".
class TFrmServiceTest : public ::testing::Test, protected test::JobDatabaseFolder
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(createDatabase());
        // The store lives only for this block. The window reads the database through its own
        // handle.
        TriggerStripStore store(dm->db());
        ASSERT_TRUE(store.replaceTriggerRecords({ { 1, 8, 0, 0, 0, 0, 0, 500, 0 } }));
        // HeadService refers to model and the window refers to heads. model is declared first, so
        // it outlives both.
        heads = std::make_unique<HeadService>(model);
        window = std::make_unique<TFrmService>(ctx, *heads, dm->db());
    }
    void TearDown() override
    {
        // Objects are reset in reverse order of construction.
        window.reset();
        heads.reset();
        dm.reset();
    }

    MeasurementModel model;
    std::unique_ptr<HeadService> heads;
    std::unique_ptr<TFrmService> window;
};

TEST_F(TFrmServiceTest, ClosingWithAnInvalidRowAndYesStaysOpenWithTheCellRed)
{
    window->open();
    window->PageControl->setCurrentIndex(TFrmService::TriggerPage);
    // The added row gets only its trigger number, so Patch Count is left empty.
    window->btnAddTriggerClick();
    ASSERT_EQ(window->sgTrigger->rowCount(), 2);
    window->sgTrigger->item(1, 0)->setText(QStringLiteral("2"));

    // Yes tries to save. The save fails on row 2, an error dialog follows, and close returns false
    // with the window still visible.
    ctx.dialogs.answer = true;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ctx.dialogs.shown.value(0), QStringLiteral("confirm: Save the changes?"));
    EXPECT_EQ(ctx.dialogs.shown.value(1), QStringLiteral("error: Row 2: \"Patch Count\" is empty."));
    // Only the failing Patch Count cell is red; the valid trigger number "2" is not.
    EXPECT_EQ(window->sgTrigger->item(1, 1)->background().color(), QColor(Qt::red));
    EXPECT_NE(window->sgTrigger->item(1, 0)->background().color(), QColor(Qt::red));

    // No: the window closes and the table keeps what it had.
    ctx.dialogs.answer = false;
    // No closes the window without saving, so the table still has its single record.
    EXPECT_TRUE(window->close());
    TriggerStripStore store(dm->db());
    EXPECT_EQ(store.triggerRecords()->size(), 1u);

    // Opened again on the page it was left on, with the table's rows.
    TFrmService again(ctx, *heads, dm->db());
    // A new window starts on the page the last one was left on, even before open.
    EXPECT_EQ(again.PageControl->currentIndex(), TFrmService::TriggerPage);
    again.open();
    // The unsaved second row is gone; only the stored record is shown.
    EXPECT_EQ(again.sgTrigger->rowCount(), 1);
    again.close();
}

TEST_F(TFrmServiceTest, PanesFollowTheProtocolAndEveryControlHasAName)
{
    window->open();
    HeadProtocol &protocol = heads->protocol();
    protocol.AddServiceLine(QStringLiteral("SYS: hello"));
    for (int i = 0; i < 35; ++i)
        protocol.memoDebug().append(QStringLiteral("line %1").arg(i));
    window->refreshPanes();
    EXPECT_EQ(window->ServiceMemo->toPlainText(), QStringLiteral("SYS: hello"));
    EXPECT_EQ(window->memoDebug->document()->blockCount(), HeadProtocol::DebugLimit);
    EXPECT_TRUE(window->memoDebug->toPlainText().endsWith(QStringLiteral("line 34")));
    protocol.clearPanes();
    window->refreshPanes();
    EXPECT_TRUE(window->ServiceMemo->toPlainText().isEmpty());

    // Every named button, item view, plain text editor or label must carry an accessible name.
    // Unnamed widgets are skipped, and so are those whose parent is a QTabWidget.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w)
            || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QLabel *>(w);
        if (control && !qobject_cast<QTabWidget *>(w->parentWidget()) && !w->objectName().isEmpty()) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(window->minimumSize(), QSize(TFrmService::MinWidth, TFrmService::MinHeight));
    window->close();
}

// "Database" shows the current measurement table read-only, a page at a time.
TEST_F(TFrmServiceTest, DatabasePageShowsTheCurrentMeasurementTable)
{
    // home comes from JobDatabaseFolder. The table gets PageRows + 20 rows with BogenNr 1, 2 and
    // so on.
    const QString path = home.file(QStringLiteral("JOB_7.DB"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("meas-7"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE JOB_7 (MK INTEGER, BogenNr INTEGER)")));
        db.transaction();
        for (int i = 1; i <= MeasurementPages::PageRows + 20; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO JOB_7 VALUES (0, %1)").arg(i)));
        db.commit();
        db.close();
    }
    // The connection is removed after the block ends, once the db handle no longer exists.
    QSqlDatabase::removeDatabase(QStringLiteral("meas-7"));

    window->open();
    ASSERT_TRUE(window->PageControl->isTabEnabled(TFrmService::DatabasePage));
    // No job has run: the page says so.
    window->PageControl->setCurrentIndex(TFrmService::DatabasePage);
    EXPECT_EQ(window->dgMeas->rowCount(), 0);
    EXPECT_TRUE(window->lMeasInfo->text().startsWith(QStringLiteral("No measurement table yet")));

    // The window reads the path through this function when Refresh is clicked.
    window->setMeasurementTable([&] { return path; });
    window->btnMeasRefresh->click();
    EXPECT_EQ(window->dgMeas->rowCount(), MeasurementPages::PageRows);
    // Newest first, so BogenNr PageRows + 20 heads the first page.
    EXPECT_EQ(window->dgMeas->item(0, 1)->text(), QString::number(MeasurementPages::PageRows + 20));
    EXPECT_EQ(window->dgMeas->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("BogenNr"));
    EXPECT_EQ(window->dgMeas->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Newer is disabled on the first page, and Older is disabled on the last.
    EXPECT_FALSE(window->btnMeasNewer->isEnabled());
    window->btnMeasOlder->click();
    // The older page holds the 20 remaining rows, with BogenNr 20 on top.
    EXPECT_EQ(window->dgMeas->rowCount(), 20);
    EXPECT_EQ(window->dgMeas->item(0, 1)->text(), QStringLiteral("20"));
    EXPECT_FALSE(window->btnMeasOlder->isEnabled());
    EXPECT_TRUE(window->btnMeasNewer->isEnabled());
    // The summary's 501 to 520 fixes PageRows at 500 for this expectation.
    EXPECT_EQ(window->lMeasInfo->text(), QStringLiteral("Records 501 to 520 of 520 (newest first)"));
    window->close();
}

} // namespace
