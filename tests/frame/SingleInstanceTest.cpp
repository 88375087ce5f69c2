/*
 * Checks that SingleInstance allows one running copy per program folder. A second acquire in the
 * same folder fails and makes the holder emit showRequested. Copies in other folders, including
 * one with a 120-character folder name, acquire their own lock side by side. The first case
 * changes TMPDIR between the two acquires, so the lock must not depend on the temporary folder.
 */
#include "SingleInstance.h"

#include "FrameTestSupport.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

using ScopedEnvironment = test::ScopedEnvironmentVariable;

} // namespace

TEST(SingleInstance, OneCopyPerProgramFolderWhateverTheTemporaryFolder)
{
    test::TempHome home;
    QTemporaryDir tempA, tempB;
    int shows = 0;
    SingleInstance first(QStringLiteral("Tintor"));
    {
        ScopedEnvironment tmp("TMPDIR", tempA.path().toLocal8Bit());
        ASSERT_TRUE(first.acquire());
    }
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shows; });
    {
        ScopedEnvironment tmp("TMPDIR", tempB.path().toLocal8Bit());
        SingleInstance second(QStringLiteral("Tintor"));
        EXPECT_FALSE(second.acquire());
    }
    // showRequested reaches the first copy through the event loop, so the count is waited for
    // instead of read at once.
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }));
    first.release();
}

TEST(SingleInstance, CopiesOfOtherProgramFoldersRunSideBySide)
{
    test::TempHome home;
    QTemporaryDir otherHome;
    SingleInstance first(QStringLiteral("Tintor"));
    ASSERT_TRUE(first.acquire());
    SingleInstance other(QStringLiteral("Tintor"), nullptr, otherHome.path());
    EXPECT_TRUE(other.acquire());
    // a folder of a long name still has its own place to talk
    const QString deep = otherHome.filePath(QString(120, QLatin1Char('d')));
    SingleInstance deepOne(QStringLiteral("Tintor"), nullptr, deep);
    EXPECT_TRUE(deepOne.acquire());
    SingleInstance deepTwo(QStringLiteral("Tintor"), nullptr, deep);
    int shows = 0;
    QObject::connect(&deepOne, &SingleInstance::showRequested, [&] { ++shows; });
    EXPECT_FALSE(deepTwo.acquire());
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }));
    deepOne.release();
    other.release();
    first.release();
}
