#include "ErrorGrid.h"

#include "ConfigModel.h"
#include "ConfigTestSupport.h"
#include "ErrorTable.h"
#include "TFrmSettings.h"

#include <QDir>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::RecordingDialogs;

namespace
{

// The configuration on the error table as the program creates it: a table file in the data
// folder, attached to the data connection, with the five rows a fresh installation starts with.
class ErrorGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::loadEnglishMessages(home.ctx.texts);
        QDir().mkpath(home.home.file(QStringLiteral("Data")));
        QSqlDatabase data = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        data.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(data.open());
        QString error;
        ASSERT_TRUE(
            ErrorTable::ensure(connection, home.home.file(QStringLiteral("Data/MFError.DB")), 1, &error))
            << error.toStdString();
        model.setConsole(&console);
        model.setDatabase(data);
        model.load();
    }
    void TearDown() override
    {
        model.setDatabase(QSqlDatabase());
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }

    // Number, text and severity of every row, as the console reads the table.
    QStringList tableRows() const
    {
        QStringList rows;
        for (const ErrorTableRow &row : ErrorTable::load(connection))
            rows << QStringLiteral("%1 %2 %3").arg(row.nr).arg(row.comment, row.severity);
        rows.sort();
        return rows;
    }

    test::ConfigHome home;
    QString connection = QStringLiteral("errorgrid");
    RecordingDialogs &dialogs = home.ctx.dialogs;
    test::RecordingConsole console;
    ConfigModel model { home.ctx };
    FrameDialogs frameDialogs;
};

} // namespace

TEST_F(ErrorGridTest, AddEditAndDeleteReachTheTableAndTheConsoleList)
{
    ASSERT_EQ(model.errorRows().size(), 5);
    EXPECT_EQ(model.nextErrorNumber(), 6);

    EXPECT_TRUE(
        model.storeError(-1, QStringLiteral("6"), QStringLiteral("Ink low"), QStringLiteral("Alarm")));
    EXPECT_TRUE(tableRows().contains(QStringLiteral("6 Ink low Alarm")));
    ASSERT_EQ(console.errorTexts.size(), 6);
    EXPECT_EQ(console.errorTexts[5].text, QStringLiteral("Ink low"));
    EXPECT_EQ(console.errorTexts[5].level, 1);

    // Edit text, severity and number of the new row.
    EXPECT_TRUE(
        model.storeError(5, QStringLiteral("9"), QStringLiteral("Ink tank low"), QStringLiteral("Warning")));
    EXPECT_TRUE(tableRows().contains(QStringLiteral("9 Ink tank low Warning")));
    EXPECT_FALSE(tableRows().contains(QStringLiteral("6 Ink low Alarm")));
    EXPECT_EQ(console.errorTexts[5].level, 2);

    // A quote in the text is stored as it is.
    EXPECT_TRUE(
        model.storeError(0, QStringLiteral("1"), QStringLiteral("O'Neil's error"), QStringLiteral("Alarm")));
    EXPECT_TRUE(tableRows().contains(QStringLiteral("1 O'Neil's error Alarm")));

    EXPECT_TRUE(model.deleteError(9));
    EXPECT_EQ(tableRows().size(), 5);
    EXPECT_EQ(console.errorTexts.size(), 5);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Read again from the table by a fresh load: the edits were written, not only shown.
    model.load();
    EXPECT_EQ(model.errorRows()[0].comment, QStringLiteral("O'Neil's error"));
}

TEST_F(ErrorGridTest, BadRowsAreRefusedWithTheirMessageAndTheOldRowsStay)
{
    const QStringList before = tableRows();
    struct Case {
        int row;
        const char *nr;
        const char *comment;
        const char *alarm;
        int message;
    };
    const Case cases[] = {
        { -1, "6", "", "Alarm", 111 },
        { -1, "6", "   ", "Alarm", 111 },
        { 2, "3", "", "Warning", 111 },
        { -1, "", "Text", "Alarm", 112 },
        { -1, "x7", "Text", "Alarm", 112 },
        { -1, "0", "Text", "Alarm", 112 },
        { -1, "-4", "Text", "Alarm", 112 },
        { -1, "99999999999", "Text", "Alarm", 112 },
        { -1, "2", "Text", "Alarm", 113 },
        { 0, "5", "System error", "Alarm", 113 },
        { -1, "6", "", "Alarm", 111 },
    };
    for (const Case &c : cases) {
        dialogs.shown.clear();
        EXPECT_FALSE(model.storeError(
            c.row, QString::fromUtf8(c.nr), QString::fromUtf8(c.comment), QString::fromUtf8(c.alarm)))
            << c.nr << " " << c.comment;
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(
            dialogs.shown[0].startsWith(QStringLiteral("error: ") + home.ctx.texts.message(c.message)))
            << dialogs.shown[0].toStdString();
        EXPECT_EQ(tableRows(), before);
        EXPECT_EQ(model.errorRows().size(), 5);
    }
    dialogs.shown.clear();
    EXPECT_FALSE(
        model.storeError(-1, QStringLiteral("6"), QString(201, QLatin1Char('x')), QStringLiteral("Alarm")));
    EXPECT_EQ(dialogs.shown,
        QStringList { QStringLiteral("error: ") + home.ctx.texts.message(114) + QStringLiteral(" 200") });
    EXPECT_EQ(tableRows(), before);
}

TEST_F(ErrorGridTest, ANewRowAfterADeletionInTheMiddleGetsAFreeNumber)
{
    ASSERT_TRUE(model.deleteError(3));
    // Record count + 1 is 5, which row 5 still carries: the new row goes above the highest.
    EXPECT_EQ(model.nextErrorNumber(), 6);
    EXPECT_TRUE(model.addError(QStringLiteral("Check web"), QStringLiteral("Warning")));
    EXPECT_EQ(model.errorRows().last().nr, 6);
    ASSERT_TRUE(model.deleteError(6));
    ASSERT_TRUE(model.deleteError(5));
    // Rows 1, 2, 4: record count + 1 = 4 is taken as well.
    EXPECT_EQ(model.nextErrorNumber(), 5);
    ASSERT_TRUE(model.deleteError(4));
    EXPECT_EQ(model.nextErrorNumber(), 3);
}

TEST_F(ErrorGridTest, GridOnTheScreenWritesNewRowsAndEditsAndRefusesAnEmptyText)
{
    TFrmSettings screen { model, frameDialogs };
    screen.show();
    QTableWidget *grid = screen.sgError;
    ASSERT_EQ(grid->rowCount(), 6); // five rows and the empty one for a new error

    // Clicking into the empty row gives it the next number; typing the text writes it.
    grid->setCurrentCell(5, 1);
    EXPECT_EQ(grid->item(5, 0)->text(), QStringLiteral("6"));
    grid->item(5, 2)->setText(QStringLiteral("Alarm"));
    EXPECT_EQ(tableRows().size(), 5); // no text yet: waiting
    grid->item(5, 1)->setText(QStringLiteral("Ink low"));
    EXPECT_TRUE(test::waitUntil([&] { return grid->rowCount() == 7; }));
    EXPECT_TRUE(tableRows().contains(QStringLiteral("6 Ink low Alarm")));
    EXPECT_EQ(console.errorTexts.size(), 6);

    // An edited text is written.
    grid->item(1, 1)->setText(QStringLiteral("Head 2 lost"));
    EXPECT_TRUE(tableRows().contains(QStringLiteral("2 Head 2 lost Alarm")));

    // Emptying a text is refused and the grid shows the old row again.
    dialogs.shown.clear();
    grid->item(1, 1)->setText(QString());
    EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("error: ") + home.ctx.texts.message(111) });
    EXPECT_TRUE(test::waitUntil([&] { return grid->item(1, 1)->text() == QStringLiteral("Head 2 lost"); }));
    EXPECT_TRUE(tableRows().contains(QStringLiteral("2 Head 2 lost Alarm")));

    // A number another row carries is refused.
    dialogs.shown.clear();
    grid->item(1, 0)->setText(QStringLiteral("4"));
    EXPECT_EQ(dialogs.shown,
        QStringList { QStringLiteral("error: ") + home.ctx.texts.message(113) + QStringLiteral(" 4") });
    EXPECT_TRUE(test::waitUntil([&] { return grid->item(1, 0)->text() == QStringLiteral("2"); }));
    EXPECT_EQ(tableRows().size(), 6);
    screen.hide();
}

TEST_F(ErrorGridTest, LeavingTheGridWithASeverityButNoTextIsRefused)
{
    TFrmSettings screen { model, frameDialogs };
    // The page is always hidden on the screen; shown here to give the grid the focus.
    screen.PageControlService->setTabVisible(screen.PageControlService->indexOf(screen.tsError), true);
    screen.PageControl->setCurrentWidget(screen.tsCustomer);
    screen.PageControlService->setCurrentWidget(screen.tsError);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    QTableWidget *grid = screen.sgError;
    grid->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return grid->hasFocus(); }));
    grid->setCurrentCell(5, 2);
    grid->item(5, 2)->setText(QStringLiteral("Alarm"));
    screen.btnServiceOK->setFocus(); // leaves the grid
    EXPECT_TRUE(test::waitUntil([&] { return !dialogs.shown.isEmpty(); }));
    EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("error: ") + home.ctx.texts.message(111) });
    EXPECT_TRUE(test::waitUntil([&] { return grid->item(5, 2)->text().isEmpty(); }));
    EXPECT_EQ(tableRows().size(), 5);
    EXPECT_EQ(console.errorTexts.size(), 5);
    screen.hide();
}
