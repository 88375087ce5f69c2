#pragma once

#include "FileRegistryStore.h"
#include "ProgramFolder.h"
#include "TTinDataDm.h"
#include "TestContext.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace tintor::test
{

// A fresh program folder with its settings, a program context on them and, once created, the
// job database in the folder.
struct JobDatabaseFolder {
    // Creates the log folder and the job database.
    void createDatabase()
    {
        QDir().mkpath(logFolder());
        dm = std::make_unique<TTinDataDm>(ctx);
        ASSERT_TRUE(dm->create()) << dm->lastError().toStdString();
    }

    TempHome home;
    FileRegistryStore store;
    TestContext ctx { store };
    std::unique_ptr<TTinDataDm> dm;
};

} // namespace tintor::test
