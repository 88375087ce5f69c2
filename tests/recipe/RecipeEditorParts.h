#pragma once
// What the recipe editor works on, as its tests build it: a fresh program folder with the job
// database, the job record, the paper table, the demo strip tables and a reference scan on
// recording heads.

#include "FileRegistryStore.h"
#include "FixedWallClock.h"
#include "JobRecord.h"
#include "PaperTable.h"
#include "ProgramFolder.h"
#include "ScanFixture.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace tintor::test
{

struct RecipeEditorParts {
    // Creates the database and what works on it.
    void openParts()
    {
        QDir().mkpath(logFolder());
        dm = std::make_unique<TTinDataDm>(ctx);
        ASSERT_TRUE(dm->create()) << dm->lastError().toStdString();
        record = std::make_unique<JobRecord>(dm->db(), numbering, wallClock);
        papers = std::make_unique<PaperTable>(dm->db());
        demoTables(tables);
        scan = std::make_unique<ReferenceScan>(job, tables, heads, clock, modes);
    }
    // Closes the database; whatever uses the record or the papers is gone before.
    void closeParts()
    {
        record.reset();
        papers.reset();
        dm.reset();
    }

    TempHome home;
    FileRegistryStore store;
    Settings settings { store };
    TestContext ctx { store };
    std::unique_ptr<TTinDataDm> dm;
    std::unique_ptr<JobRecord> record;
    std::unique_ptr<PaperTable> papers;
    JobRecipe job;
    StripTables tables;
    StripTableNumbering numbering { tables };
    FixedWallClock wallClock { QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)) };
    StepClock clock;
    RecordingHeads heads { clock };
    ConsumerModes modes;
    std::unique_ptr<ReferenceScan> scan;
};

} // namespace tintor::test
