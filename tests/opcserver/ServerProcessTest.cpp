/*
 * Runs the real TintorOPCServer program as a child process and talks to it over its pipe as the
 * press client does. ServerProcess gives each process its own TINTOR_HOME and, unless told
 * otherwise, a unique pipe name. The fixture starts one such server and waits until the pipe
 * answers before each test. Tests then check replies to records and REFERESH, that a second start
 * on the same pipe leaves the first running, that termination removes the socket, which
 * command-line words still start a server, and that registering and unregistering leave the
 * machine store as before.
 */
#include "FileRegistryStore.h"
#include "LocalPipeTransport.h"
#include "OpcPipeName.h"
#include "PipeTestServer.h"
#include "PressPipeName.h"
#include "PressSender.h"
#include "ServerStart.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tintor;

namespace
{

// A TintorOPCServer process with a pipe and a program folder of its own.
class ServerProcess
{
public:
    // An empty pipe name: the default name, as an installation has it.
    explicit ServerProcess(const QString &home, QString pipe = tintor::test::uniquePipeName())
        : pipe_(std::move(pipe))
    {
        // The child inherits this environment with only the home folder, the pipe name and the Qt
        // platform changed; a test that needs more replaces the whole environment afterwards.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TINTOR_HOME"), home);
        // An empty name removes TINTOR_OPC_PIPE, so the child falls back to its default socket.
        if (pipe_.isEmpty())
            env.remove(QStringLiteral("TINTOR_OPC_PIPE"));
        else
            env.insert(QStringLiteral("TINTOR_OPC_PIPE"), pipe_);
        // offscreen lets the window start on a machine with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setProgram(test::binFile(QStringLiteral("TintorOPCServer")));
    }
    ~ServerProcess()
    {
        // Terminate first so the server can remove its socket; kill only if it has not finished
        // within ten seconds.
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000))
                process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Arguments are set on each call, so the same process object can be started again after it
    // finished, as the registration test does.
    void start(const QStringList &arguments = {})
    {
        process_.setArguments(arguments);
        process_.start();
        process_.waitForStarted(20000);
    }
    // The pipe answers (the server may take a moment to start).
    bool waitUntilServing()
    {
        // Each try waits at most one second; ok() is taken as the pipe answering at all, since
        // REFERESH itself is answered with Error.
        SteadyPressClock clock;
        LocalPipeTransport transport(pipe_, clock, 1000);
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (transport.call("REFERESH").ok())
                return true;
            // A process that has already exited will never answer, so stop waiting at once.
            if (process_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }
    QProcess &process() { return process_; }
    const QString &pipe() const { return pipe_; }

private:
    QString pipe_;
    QProcess process_;
};

class ServerProcessTest : public ::testing::Test
{
protected:
    test::TempHome home;
    // Members are initialised in declaration order: the home exists before the server gets its
    // path, and the server's pipe name is known before the transport is made.
    ServerProcess server { home.path() };
    SteadyPressClock clock;
    // A generous limit: the test machine may be busy starting processes.
    LocalPipeTransport transport { server.pipe(), clock, 10000 };

    void SetUp() override
    {
        server.start();
        // On failure the child's standard error is shown to tell why it did not serve.
        ASSERT_TRUE(server.waitUntilServing()) << server.process().readAllStandardError().toStdString();
    }
};

TEST_F(ServerProcessTest, AnswersTheClientOfTintor)
{
    // Drives the server through PressSender on the OPC channel; after a clear and a record it must
    // show the connection and hold no records back.
    PressSender sender(transport, clock);
    PressOptions options;
    options.printSystemConnected = true;
    options.channel = Settings::PressChannel::Opc;
    sender.setOptions(options);
    sender.SendClear();
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    EXPECT_TRUE(sender.connectedShown());
    EXPECT_FALSE(sender.recordsHeld());

    // The same record built by PressRecord gets OK, and a following CLEAR repeats that OK.
    EXPECT_EQ(transport.call(PressRecord({ 3, 2, 7, 145, -12, 1234, 65280 })).reply, QByteArray("OK"));
    EXPECT_EQ(transport.call("CLEAR").reply, QByteArray("OK"));
    // A 35-character text is rejected, and a CLEAR after an Error repeats the Error.
    EXPECT_EQ(transport.call("3 2 7145 -12           1234   65280").reply, QByteArray("Error")); // 35
    EXPECT_EQ(transport.call("CLEAR").reply, QByteArray("Error"));
    // Zero in the second field and 65 in the third still make valid records, while the
    // 37-character text below is rejected.
    EXPECT_EQ(transport.call(PressRecord({ 3, 0, 7, 145, -12, 1234, 65280 })).reply, QByteArray("OK"));
    EXPECT_EQ(transport.call(PressRecord({ 3, 2, 65, 145, -12, 1234, 65280 })).reply, QByteArray("OK"));
    EXPECT_EQ(transport.call("3 2 7145-1000            1234   65280").reply, QByteArray("Error"));
    EXPECT_EQ(transport.call("REFERESH").reply, QByteArray("Error"));

    // The program values are written at every start.
    FileRegistryStore store;
    // PrgDir is the folder of the server binary with a trailing slash.
    EXPECT_EQ(RegistryStore::toText(store.read(RegRoot::LocalMachine,
                  QStringLiteral("Software\\Marovel\\TintorOPCServer"), QStringLiteral("PrgDir"))),
        QFileInfo(test::binFile(QStringLiteral("TintorOPCServer"))).absolutePath() + QLatin1Char('/'));
}

// Without TINTOR_OPC_PIPE both programs find the same socket in the user's runtime folder.
TEST(ServerProcessPipe, BothProgramsAgreeOnTheDefaultSocket)
{
    // The runtime folder is a temporary directory, so the expected socket path below can be stated
    // exactly.
    test::TempHome home;
    QTemporaryDir runtime;
    const test::ScopedEnvironmentVariable xdg("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const test::ScopedEnvironmentVariable pipe("TINTOR_OPC_PIPE", QByteArray());
    {
        ServerProcess server(home.path(), QString());
        server.start();
        SteadyPressClock clock;
        // The transport is named by pressPipeName(), the press client's own choice of pipe, so
        // matching paths show that both programs agree.
        LocalPipeTransport transport(pressPipeName(), clock, 10000);
        EXPECT_EQ(transport.socketPath(), runtime.path() + QStringLiteral("/tintor/TintorOPCPipe"));
        // The server may take a moment to create the socket; wait up to twenty seconds for any
        // answer.
        EXPECT_TRUE(test::waitUntil([&] { return transport.call("REFERESH").ok(); }, 20000))
            << server.process().readAllStandardError().toStdString();
        EXPECT_EQ(transport.call(PressRecord({ 3, 2, 7, 145, -12, 1234, 65280 })).reply, QByteArray("OK"));
        struct stat folder {
        };
        ASSERT_EQ(
            ::lstat(QFile::encodeName(runtime.path() + QStringLiteral("/tintor")).constData(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, mode_t(0700));
    }
}

TEST_F(ServerProcessTest, SecondStartLeavesOneInstance)
{
    // Same home and same pipe as the fixture's server, which is already serving.
    ServerProcess second(home.path(), server.pipe());
    second.start();
    ASSERT_TRUE(second.process().waitForFinished(20000));
    // The second start ends on its own with exit code 0, while the first keeps running and still
    // answers.
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(server.process().state(), QProcess::Running);
    EXPECT_EQ(transport.call("REFERESH").reply, QByteArray("Error"));
}

TEST_F(ServerProcessTest, TerminationRemovesThePipe)
{
    // The server must exit with code 0 and remove its socket file, after which calls fail.
    server.process().terminate();
    ASSERT_TRUE(server.process().waitForFinished(20000));
    EXPECT_EQ(server.process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(opcserver::opcPipeSocketPath(server.pipe())));
    EXPECT_FALSE(transport.call("REFERESH").ok());
}

TEST(ServerProcessStart, StartsOnEveryWordButItsOwn)
{
    // A COM start word or any other word starts the server; only "--help" and "--version" end it.
    for (const QString &word : { QStringLiteral("-Embedding"), QStringLiteral("/automation"),
             QStringLiteral("--bogus"), QStringLiteral("/help") }) {
        // Each word gets a fresh home and its own server, and must end up serving on the pipe.
        SCOPED_TRACE(word.toStdString());
        test::TempHome home;
        ServerProcess started(home.path());
        started.start({ word });
        EXPECT_TRUE(started.waitUntilServing()) << started.process().readAllStandardError().toStdString();
    }
}

// Reads the machine-wide store file as JSON; a file that cannot be opened gives an empty document.
QJsonDocument machineRoot()
{
    FileRegistryStore store;
    QFile file(store.filePath(RegRoot::LocalMachine));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

TEST(ServerProcessRegistration, RegServerThenUnregServerLeaveTheStoreAsBefore)
{
    test::TempHome home;
    {
        // A value of another program is written first, so the store file exists and its survival
        // can be checked.
        FileRegistryStore store;
        ASSERT_TRUE(store.write(RegRoot::LocalMachine, QStringLiteral("Software\\Ferovan\\Tintor"),
            QStringLiteral("Mkcount"), QStringLiteral("2"), regcode::Binary));
    }
    const QJsonDocument before = machineRoot();

    ServerProcess reg(home.path());
    // The environment is replaced as a whole: TINTOR_HOME is taken from this test process, and the
    // display variables are dropped, since registration needs no display.
    reg.process().setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TINTOR_HOME"), qEnvironmentVariable("TINTOR_HOME"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // registration needs no display
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }());
    reg.start({ QStringLiteral("REGSERVER") });
    // REGSERVER registers and exits with 0 instead of serving.
    ASSERT_TRUE(reg.process().waitForFinished(20000));
    EXPECT_EQ(reg.process().exitCode(), 0);
    FileRegistryStore store;
    // RunAs and the LocalServer32 default value, which is the absolute path of the binary that
    // registered.
    EXPECT_EQ(RegistryStore::toText(
                  store.read(RegRoot::LocalMachine, opcserver::appIdKeyPath(), QStringLiteral("RunAs"))),
        QStringLiteral("Interactive User"));
    EXPECT_EQ(RegistryStore::toText(
                  store.read(RegRoot::LocalMachine, opcserver::classKeyPath() + "\\LocalServer32", {})),
        QFileInfo(test::binFile(QStringLiteral("TintorOPCServer"))).absoluteFilePath());

    // The same QProcess is started again with the unregister word; afterwards the store file must
    // equal its state before registration.
    reg.start({ QStringLiteral("/UnregServer") });
    ASSERT_TRUE(reg.process().waitForFinished(20000));
    EXPECT_EQ(reg.process().exitCode(), 0);
    EXPECT_EQ(machineRoot(), before);
}

} // namespace
