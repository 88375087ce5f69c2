// Where the pipe's socket lives and what the listener does when its name is taken or its file
// goes away.
#include "OpcPipeName.h"
#include "PipeSocketPlace.h"
#include "PipeTestServer.h"
#include "RawPipeClient.h"
#include "TestSupport.h"
#include "tests/common/OtherUserListener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace opcserver;
using tintor::test::ManualListenerClock;
using tintor::test::OtherUserListener;
using tintor::test::PipeTestServer;
using tintor::test::RawPipeClient;

namespace
{

// 36 characters in the seven field widths, answered with OK; used to prove that a socket still
// serves.
const QByteArray firstExample("3 2 7145 -12            1234   65280");

// Uses lstat rather than stat, so the socket file itself is tested and a dangling link still
// counts as present.
bool exists(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

TEST(PipeSocket, DefaultSocketLivesInAFolderOnlyThisUserCanWrite)
{
    // The runtime folder is a temporary directory, so the default socket path is predictable; the
    // inner block stops the server before the folder and the variable go away.
    QTemporaryDir runtime;
    const tintor::test::ScopedEnvironmentVariable xdg("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        // The default pipe name puts the socket under XDG_RUNTIME_DIR/tintor.
        PipeTestServer server({}, QStringLiteral("TintorOPCPipe"));
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        const QString folder = runtime.filePath(QStringLiteral("tintor"));
        EXPECT_EQ(server.listener().socketPath(), folder + QStringLiteral("/TintorOPCPipe"));
        struct stat st {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Only the owner's permission bits are set, and the folder belongs to the effective user.
        EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(RawPipeClient::transact(QStringLiteral("TintorOPCPipe"), firstExample), QByteArray("OK"));
    }
}

// What stands at the socket's name is said as it is, and nothing of it is removed.
TEST(PipeSocket, BindFailuresSayWhatStandsAtTheName)
{
    // Each case puts something at the socket's name before a second server tries to bind there;
    // the error must name the cause and the path, and nothing found there may be removed or
    // disturbed.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    PipeTestServer live({}, dir.filePath(QStringLiteral("live")));
    ASSERT_TRUE(live.started());
    struct Case {
        QString path;
        const char *reason;
    };
    for (const Case &c : { Case { folder, "is a folder" }, Case { dangling, "which leads nowhere" },
             Case { file, "is a file" },
             Case { dir.filePath(QStringLiteral("live")), "another server listens" },
             Case { dir.filePath(QStringLiteral("missing/sub/pipe")), "No such file or directory" } }) {
        // Every case must fail to start, and listener().lastError() must equal the error the test
        // server reports.
        PipeTestServer server({}, c.path);
        EXPECT_FALSE(server.started()) << c.reason;
        EXPECT_TRUE(server.error().contains(QLatin1String(c.reason))) << server.error().toStdString();
        EXPECT_TRUE(server.error().contains(c.path)) << server.error().toStdString();
        EXPECT_EQ(server.listener().lastError(), server.error());
    }
    // After all attempts the folder, the link, the file and the live server are still there.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(RawPipeClient::transact(dir.filePath(QStringLiteral("live")), firstExample), QByteArray("OK"));
}

TEST(PipeSocket, RemovedSocketFileIsMadeAgainAtTheNextCheck)
{
    // The manual clock lets the periodic check run only when the test advances it.
    ManualListenerClock clock;
    PipeTestServer server(clock);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString path = server.listener().socketPath();
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0); // a clean-up of the folder
    // With the file gone, the listening socket can no longer be reached by its name.
    EXPECT_FALSE(RawPipeClient(server.name()).connected());

    // One millisecond short of checkMs, then exactly checkMs: the check interval is reached only
    // at the second wake.
    clock.advance(PipeListener::Limits {}.checkMs - 1);
    server.listener().wake();
    clock.advance(1);
    server.listener().wake();
    // The file appears at bind, a moment before the listener takes the socket as its own.
    ASSERT_TRUE(tintor::test::waitUntil([&] { return exists(path) && server.listener().listening(); }));
    EXPECT_EQ(RawPipeClient::transact(server.name(), firstExample), QByteArray("OK"));
}

TEST(PipeSocket, AForeignFileAtTheNameIsLeftWhenTheServerStops)
{
    ManualListenerClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    {
        PipeTestServer server(clock, {}, path);
        ASSERT_TRUE(server.started());
        // The server's own socket file is replaced by a regular file of the same name while the
        // server still runs.
        ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
        QFile other(path); // someone else's file took the name
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
    }
    // Stopping the server must not remove the regular file that now holds the name.
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST(PipeSocket, AnotherUsersListenerIsNamedInTheReason)
{
    if (!OtherUserListener::possible())
        GTEST_SKIP() << "a listener of another user needs root to start";
    QTemporaryDir shared;
    // World-writable, so a listener of another user can create its socket in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QString path = shared.filePath(QStringLiteral("TintorOPCPipe"));
    OtherUserListener other(path);
    ASSERT_TRUE(other.listening());
    PipeTestServer server({}, path);
    EXPECT_FALSE(server.started());
    // The reason names the owner of the listening socket, here the user the other listener runs
    // as.
    EXPECT_TRUE(server.error().contains(QStringLiteral("a server of user nobody")))
        << server.error().toStdString();
}

} // namespace
