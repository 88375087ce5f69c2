// Tintor as a process with a running job on the emulated heads: a termination signal (as the
// system sends it at shutdown or log-out) ends the run as "Exit" does.
#include "TestSupport.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/VirtualDisplay.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace tintor::test;

namespace
{

// One query's first value on a database file opened for the duration of the call.
QVariant queryValue(const QString &file, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("termination-check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("termination-check"));
    return value;
}

QStringList measurementTables(const QString &home)
{
    return QDir(home + QStringLiteral("/Meas")).entryList({ QStringLiteral("*.DB") }, QDir::Files);
}

} // namespace

TEST(TerminationTest, SigtermEndsTheRunningJobAsExitDoes)
{
    VirtualDisplay display({ 1024, 768 }, 96);
    if (!display.problem().isEmpty())
        GTEST_SKIP() << display.problem().toStdString();
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    HeadEmulatorProcess emulator;
    emulator.options = { "--trace", "--speed", "50", "--repeat-length", "1000" };
    ASSERT_TRUE(emulator.start(link, { "--heads", "2" }, 30000));

    QProcess tintor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_FONT_DPI"));
    environment.insert(QStringLiteral("TINTOR_HEAD_DEVICE"), link);
    environment.insert(QStringLiteral("TINTOR_OPC_PIPE"), dir.filePath(QStringLiteral("no-pipe")));
    tintor.setProcessEnvironment(environment);
    tintor.setProcessChannelMode(QProcess::MergedChannels);
    tintor.start(
        binFile(QStringLiteral("Tintor")), { "--default", "Mkcount=2", "--run-template", "Demo", "--run" });
    ASSERT_TRUE(tintor.waitForStarted(10000));

    // Running: both heads armed and their frames taken for a while (before the first flush of
    // the table, so every record in it was written by the end of the run).
    const auto armed = [&] {
        int heads = 0;
        for (const QString &command : emulator.commands())
            heads += command.startsWith(QStringLiteral("arm ")) ? 1 : 0;
        return heads >= 2;
    };
    ASSERT_TRUE(waitUntil(armed, 60000)) << tintor.readAll().toStdString() << emulator.trace().toStdString();
    ASSERT_EQ(measurementTables(home.path()).size(), 1);
    const QString table = home.path() + QStringLiteral("/Meas/") + measurementTables(home.path()).first();
    const QString countRecords
        = QStringLiteral("select count(*) from \"%1\"").arg(QFileInfo(table).completeBaseName());
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(queryValue(table, countRecords), QVariant(0));

    const QString jobs = home.path() + QStringLiteral("/Data/Job.DB");
    const QString endedRows = QStringLiteral("select count(*) from Job where Enddate is not null");
    const int endedBefore = queryValue(jobs, endedRows).toInt();

    ::kill(static_cast<pid_t>(tintor.processId()), SIGTERM);
    ASSERT_TRUE(tintor.waitForFinished(30000)) << tintor.readAll().toStdString();
    EXPECT_EQ(tintor.exitStatus(), QProcess::NormalExit) << tintor.readAll().toStdString();

    // The records flushed, the log folded into the table file, the job row ended.
    EXPECT_GT(queryValue(table, countRecords).toInt(), 0);
    EXPECT_FALSE(QFile::exists(table + QStringLiteral("-wal")));
    EXPECT_EQ(queryValue(jobs, endedRows).toInt(), endedBefore + 1);
}
