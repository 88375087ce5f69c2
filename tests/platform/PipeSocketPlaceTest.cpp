/*
 * Checks where the pipe socket lives and how its folder is prepared. An empty pipe variable gives
 * a fixed default name. A bare name goes under the runtime directory's tintor folder, or under the
 * program folder's run folder when there is no runtime directory. A name that is already a path is
 * used as given. preparePipeSocketFolder must create folders with owner-only mode and narrow an
 * open folder to that mode. It must refuse a file, a symbolic link or another user's folder, and
 * give a reason text for each refusal.
 */
#include "PipeSocketPlace.h"

#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tintor;

namespace
{

using ScopedVariable = test::ScopedEnvironmentVariable;

// Returns only the permission and special bits (07777). lstat is used so a link reports itself
// rather than its target. If lstat fails, st stays zero-initialised and the result is 0.
mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(PipeSocketPlace, NamesAndTheFolderBothProgramsAgreeOn)
{
    QTemporaryDir runtime;
    {
        // With the variable given an empty value, the default pipe name is expected.
        ScopedVariable pipe("TINTOR_OPC_PIPE", QByteArray());
        EXPECT_EQ(pipeNameFromEnvironment(), QStringLiteral("TintorOPCPipe"));
    }
    {
        ScopedVariable xdg("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        EXPECT_EQ(pipeSocketPath(QStringLiteral("TintorOPCPipe")), runtime.path() + "/tintor/TintorOPCPipe");
    }
    {
        // Without a runtime directory the socket falls back to the run folder under the program
        // folder.
        ScopedVariable xdg("XDG_RUNTIME_DIR", QByteArray());
        EXPECT_EQ(pipeSocketPath(QStringLiteral("TintorOPCPipe")), programFolder() + "run/TintorOPCPipe");
    }
    // A name that is already a path comes back unchanged and is not counted as inside the socket
    // folder.
    EXPECT_EQ(pipeSocketPath(QStringLiteral("/somewhere/else")), QStringLiteral("/somewhere/else"));
    EXPECT_FALSE(inPipeSocketFolder(QStringLiteral("/somewhere/else")));
}

TEST(PipeSocketPlace, FolderIsMadeForThisUserAlone)
{
    QTemporaryDir base;
    // The trailing slash and the missing parent folder are both accepted: the whole chain is made,
    // and the mode is checked on the path without the slash.
    const QString made = base.filePath("made/tintor/");
    ASSERT_TRUE(preparePipeSocketFolder(made));
    EXPECT_EQ(modeOf(base.filePath("made/tintor")), mode_t(0700));

    const QString open = base.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    // Starting world-writable makes the call tighten an existing folder, not only set the mode
    // when it creates one.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_TRUE(preparePipeSocketFolder(open));
    EXPECT_EQ(modeOf(open), mode_t(0700)); // narrowed
}

TEST(PipeSocketPlace, SomethingElseAtTheFolderIsRefusedWithTheReason)
{
    QTemporaryDir base;
    QFile file(base.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(base.filePath("elsewhere"), base.filePath("link")));
    ASSERT_TRUE(QDir().mkdir(base.filePath("target")));
    ASSERT_TRUE(QFile::link(base.filePath("target"), base.filePath("goodlink")));
    struct Case {
        const char *name;
        const char *reason;
    };
    // goodlink points at a real folder yet is still refused, so a link is rejected whatever its
    // target.
    for (const Case c : { Case { "file", "is a file" }, Case { "link", "symbolic link" },
             Case { "goodlink", "symbolic link" } }) {
        QString reason;
        EXPECT_FALSE(preparePipeSocketFolder(base.filePath(QLatin1String(c.name)), &reason)) << c.name;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    }
}

TEST(PipeSocketPlace, AnotherUsersFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    QTemporaryDir base;
    const QString theirs = base.filePath("theirs");
    ASSERT_TRUE(QDir().mkdir(theirs));
    // Changing ownership needs root; the uid only has to differ from the running user's.
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    QString reason;
    EXPECT_FALSE(preparePipeSocketFolder(theirs, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("belongs to user 65534"))) << reason.toStdString();
}

} // namespace
