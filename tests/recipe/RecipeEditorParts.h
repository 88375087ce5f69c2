#pragma once
// What the recipe editor works on, as its tests build it: a fresh program folder with the job
// database, the job record, the paper table, the demo strip tables and a reference scan on
// recording heads.

#include "FixedWallClock.h"
#include "JobRecord.h"
#include "PaperTable.h"
#include "ScanFixture.h"
#include "Settings.h"
#include "tests/common/JobDatabaseFolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace tintor::test
{

struct RecipeEditorParts : JobDatabaseFolder {
    // Creates the database and what works on it.
    void openParts()
    {
        ASSERT_NO_FATAL_FAILURE(createDatabase());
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

    Settings settings { store };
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
