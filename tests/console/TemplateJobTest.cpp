// "tintor-tool demo-data" prepares a program folder; the console takes its job "Demo" as template.
#include "TemplateJob.h"

#include "FileRegistryStore.h"
#include "FixedWallClock.h"
#include "HeadAssignment.h"
#include "JobRecord.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "StripTables.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "TriggerStripStore.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Starts the tool from the test binaries folder and waits up to 60 seconds. It returns -1 when the
// tool does not finish in time or cannot be started, and the tool's exit code otherwise. Standard
// error is read only when the caller passes a buffer for it.
int runTool(const QStringList &arguments, QByteArray *errors = nullptr)
{
    QProcess tool;
    tool.start(test::binFile("tintor-tool"), arguments);
    if (!tool.waitForFinished(60000))
        return -1;
    if (errors)
        *errors = tool.readAllStandardError();
    return tool.exitCode();
}

} // namespace

TEST(TemplateJob, RunNameKeepsTheJobFieldsCharacters)
{
    // RunName appends the moment as yyMMdd_hhmmss, so 13 December 2026 at 14:05:33 becomes
    // 261213_140533.
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 33));
    EXPECT_EQ(TemplateJob::RunName(QStringLiteral("Demo"), when), QStringLiteral("Demo_261213_140533"));
    // Leading and trailing spaces are dropped, and the slash and the inner space each become an
    // underscore.
    EXPECT_EQ(TemplateJob::RunName(QStringLiteral(" A/B c "), when), QStringLiteral("A_B_c_261213_140533"));
}

TEST(TemplateJob, DemoDataGivesATemplateWithStripsReferencesAndPanels)
{
    test::TempHome home;
    // The first run prepares the program folder. The second run must leave it alone, exit with 1
    // and say why on standard error.
    ASSERT_EQ(runTool({ QStringLiteral("demo-data") }), 0);
    QByteArray errors;
    EXPECT_EQ(runTool({ QStringLiteral("demo-data") }, &errors), 1); // refuses to overwrite
    EXPECT_TRUE(errors.contains("exists; nothing was changed")) << errors.toStdString();

    const HeadAssignment assignment = HeadAssignment::LoadHeadAssignment();
    // The demo data assigns serials 61 and 62 to the two heads.
    EXPECT_EQ(assignment.serial[0], QStringLiteral("61"));
    EXPECT_EQ(assignment.serial[1], QStringLiteral("62"));

    QDir().mkpath(logFolder());
    test::TestContext context;
    TTinDataDm dm(context);
    ASSERT_TRUE(dm.create());
    StripTables tables;
    TriggerStripStore strips(dm.db());
    ASSERT_TRUE(strips.LoadStripTables(tables));
    const StripTableNumbering numbering(tables);
    // The clock stands at the same moment as in the RunName test, so any run name the record
    // derives is fixed.
    const test::FixedWallClock wallClock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33)));
    JobRecord record(dm.db(), numbering, wallClock);
    JobRecipe job;
    QString error;
    // On failure the error text is streamed, so the test output shows why the template could not
    // be loaded.
    ASSERT_TRUE(TemplateJob::Load(dm.db(), record, QStringLiteral("Demo"), job, error))
        << error.toStdString();
    ASSERT_GE(job.head(1).strip, 1);
    EXPECT_EQ(tables.strip(job.head(1).strip)->stripNo, 91);
    EXPECT_EQ(tables.strip(job.head(2).strip)->stripNo, 92);
    EXPECT_EQ(job.head(1).fieldCount, 8);
    EXPECT_EQ(job.head(2).fieldCount, 18);
    EXPECT_EQ(job.head(1).panelSlots[0], 1);
    EXPECT_EQ(job.head(2).panelSlots[3], 4);
    EXPECT_EQ(job.field(1, 1).reference, 146);
    EXPECT_EQ(job.paperLength, 6000);
    // Every trigger of the demo strips is defined.
    for (int h = 1; h <= 2; ++h)
        for (int t = 0; t < (h == 1 ? 1 : 3); ++t)
            EXPECT_NE(tables.stripTrigger(job.head(h).strip, t), nullptr) << h << ' ' << t;
    // Head 1's strip has one trigger (index 0) and head 2's strip has three (0 to 2). The third
    // trigger of head 2 covers 4 patches.
    EXPECT_EQ(tables.stripTrigger(job.head(2).strip, 2)->patchCount, 4);

    // An unknown template name fails, and the error text names the job that was asked for.
    EXPECT_FALSE(TemplateJob::Load(dm.db(), record, QStringLiteral("Missing"), job, error));
    EXPECT_TRUE(error.contains("Missing"));
}
