#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// The deliverables and tools are built beside the tests.
TEST(Executables, AreBuilt)
{
    for (const char *name : { "Tintor", "TintorOPCServer", "tintor-headsim", "tintor-tool" })
        EXPECT_TRUE(QFileInfo(tintor::test::binFile(QString::fromLatin1(name))).isExecutable()) << name;
}
