// "tintor-tool record": records the heads' measurements into a job's measurement table without the
// console, for commissioning heads. Connects to the heads as Tintor does, arms every configured
// head for one strip of the stored strip and trigger tables, records for a number of seconds,
// stops the heads and reports what was written.
#include "HeadArming.h"
#include "HeadLink.h"
#include "HeadPortSettings.h"
#include "HeadProtocol.h"
#include "HeadService.h"
#include "MeasurementModel.h"
#include "MeasurementTable.h"
#include "MeasurementTableRecorder.h"
#include "ProgramServices.h"
#include "RecordedTable.h"
#include "ReplayHeadPort.h"
#include "ServiceStatusBar.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "ToolCommand.h"
#include "TriggerStripStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>
#include <memory>

namespace tintor::tool
{

namespace
{

// Values of the name-value pairs on the command line; zero and empty mean not given.
struct RecordOptions {
    QString port;
    QString job;
    int strip = 0;
    int seconds = 0;
    QString table; // replay: the recorded table that plays the heads
    double speed = 0; // replay: times the recorded pace, 0 as fast as read
};

// Takes the arguments as name-value pairs, a later repeat overriding an earlier one; replay
// decides the accepted names, so --seconds is unknown to replay and --table and --speed are
// unknown to record.
bool parseOptions(const QStringList &arguments, RecordOptions &options, QString &error, bool replay)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        // A name in the last place has no value and is refused before its name is checked.
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        const QString value = arguments[++i];
        bool ok = true;
        if (name == QLatin1String("--port"))
            options.port = value;
        else if (name == QLatin1String("--job"))
            options.job = value;
        else if (name == QLatin1String("--strip"))
            options.strip = value.toInt(&ok);
        else if (name == QLatin1String("--seconds") && !replay)
            options.seconds = value.toInt(&ok);
        else if (name == QLatin1String("--table") && replay)
            options.table = value;
        else if (name == QLatin1String("--speed") && replay) {
            options.speed = value.toDouble(&ok);
            // A speed outside 0 to 1e6 is handled like text that is not a number.
            ok = ok && options.speed >= 0 && options.speed <= 1e6;
        } else {
            error = QStringLiteral("unknown option \"%1\"").arg(name);
            return false;
        }
        if (!ok) {
            // The three arg values fill %1, %2 and %3 in order, e.g. "--strip takes a whole
            // number, not "x"".
            error = QStringLiteral("%1 takes a %3, not \"%2\"")
                        .arg(name, value,
                            name == QLatin1String("--speed") ? QStringLiteral("number of at least 0")
                                                             : QStringLiteral("whole number"));
            return false;
        }
    }
    if (replay) {
        // Replay needs no port: it names the replayed table instead.
        if (options.table.isEmpty() || options.job.isEmpty() || options.strip <= 0) {
            error = QStringLiteral("--table, --job and --strip (above 0) are required");
            return false;
        }
        return true;
    }
    if (options.port.isEmpty() || options.job.isEmpty() || options.strip <= 0 || options.seconds <= 0) {
        error = QStringLiteral("--port, --job, --strip (above 0) and --seconds (above 0) are required");
        return false;
    }
    return true;
}

// Runs the event loop until the condition holds or the time is up.
template <typename Condition> bool runUntil(Condition condition, int milliseconds)
{
    // The condition is tested before each round, so one that already holds returns true without
    // running the event loop.
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // A nested loop runs events for 20 ms, then the condition and deadline are checked again.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// "record" from the heads on a port, or "replay" from the heads of a recorded table.
int runRecording(const QStringList &arguments, QTextStream &out, QTextStream &err, bool replaying)
{
    const QString prefix
        = replaying ? QStringLiteral("tintor-tool replay: ") : QStringLiteral("tintor-tool record: ");
    RecordOptions options;
    QString error;
    if (!parseOptions(arguments, options, error, replaying)) {
        err << prefix << error << '\n';
        return ExitUsage;
    }

    ProgramServices services;
    const ProgramContext &context = services.context();
    Settings settings = context.settings();
    TTinDataDm dm(context);
    if (!dm.create()) {
        err << prefix << "database: " << dm.lastError() << '\n';
        return ExitInvalidInput;
    }
    auto report = [&err, &prefix](int message, const QString &detail) {
        // the tool has no language texts: a failure names its message by number
        err << prefix << QStringLiteral("Message %1").arg(message);
        if (!detail.isEmpty())
            err << " (" << detail << ')';
        err << '\n';
    };

    // Every configured head, as counted by the settings, is armed for the chosen strip.
    MeasurementModel model;
    model.headCount = settings.mkcount();
    TriggerStripStore strips(dm.db());
    QObject::connect(&strips, &TriggerStripStore::failureReported, report);
    // A failure to load has already been printed by report through failureReported.
    if (!strips.LoadStripTables(model.tables))
        return ExitInvalidInput;
    // Finds the strip's position in the loaded table from its number, e.g. --strip 91 stored third
    // gives 3; if the number repeats, the last position wins.
    int strip = 0;
    for (int s = 1; s <= model.tables.stripCount(); ++s)
        if (model.tables.strip(s)->stripNo == options.strip)
            strip = s;
    if (strip == 0 || HeadArming::TriggerCount(model.tables, strip) == 0) {
        err << prefix << "strip " << options.strip << " is not in the strip table or has no trigger\n";
        return ExitInvalidInput;
    }

    // The job's repeat length when the job has a row, else unknown.
    int repeatLength = 0;
    {
        // repeatLength stays 0 when the job has no row or the query fails.
        QSqlQuery q(dm.db());
        q.prepare(QStringLiteral("select Paperlength from Job where Code = ?"));
        q.addBindValue(options.job);
        if (q.exec() && q.next())
            repeatLength = q.value(0).toInt();
    }

    HeadService heads(model);
    ReplayHeadPort *replay = nullptr;
    if (replaying) {
        // The table is read, and checked, before anything is recorded.
        RecordedTable recorded;
        if (!recorded.load(options.table, &error)) {
            err << prefix << error << '\n';
            return ExitInvalidInput;
        }
        // The recorded table moves into the port, which then serves as the device the head API
        // reads and writes.
        auto port = ReplayHeadPort::onLink(std::move(recorded), options.speed, heads.link().clock());
        replay = port.get();
        heads.api().setDevice(std::move(port));
        // From here on messages name the replayed table instead of a port.
        options.port = replay->description();
    } else {
        // The canonical path is empty when nothing exists at the path, and links are resolved, so
        // a link to a pseudo-terminal still selects the pseudo-terminal backend while devicePaths
        // keeps the path as given.
        const QString canonical = QFileInfo(options.port).canonicalFilePath();
        if (canonical.isEmpty()) {
            err << prefix << "no device at " << options.port << '\n';
            return ExitInvalidInput;
        }
        HeadPortSettings port;
        port.backend = canonical.startsWith(QLatin1String("/dev/pts/"))
            ? HeadPortSettings::Backend::PseudoTerminal
            : HeadPortSettings::Backend::SerialDevice;
        port.devicePaths = QStringList { options.port };
        heads.applySettings(port);
    }
    heads.api().setReportErrors(false);
    HeadLink &link = heads.link();
    HeadProtocol &protocol = heads.protocol();
    ServiceStatusBar &status = heads.status();

    MeasurementTable table;
    table.setFolder(settings.measFolder());
    // In replay the recorded table is handed to the measurement table as read-only.
    if (replay)
        table.setReadOnlyTable(replay->table().path());
    QObject::connect(&table, &MeasurementTable::failureReported, report);
    QObject::connect(&table, &MeasurementTable::pathChanged,
        [&status](const QString &text) { status.setText(ServiceStatusBar::TablePath, text); });
    QObject::connect(&table, &MeasurementTable::flushTimeChanged,
        [&status](const QString &text) { status.setText(ServiceStatusBar::Flush, text); });
    QObject::connect(&table, &MeasurementTable::emptied, &protocol, &HeadProtocol::clearPanes);
    // A failed flush is printed and flushed at once, during the recording rather than at its end.
    QObject::connect(&table, &MeasurementTable::flushFailed, [&err, &prefix](const QString &detail) {
        err << prefix << detail << '\n';
        err.flush();
    });
    // The reason for a failure to open has already been printed through failureReported.
    if (!table.OpenMeasurementTable(options.job))
        return ExitInvalidInput;
    MeasurementTableRecorder recorder(table, model);
    // From here on the frames the heads deliver are written into the table by the recorder.
    heads.frames().setRecorder(&recorder);
    model.counters.repeatLength = repeatLength;
    // production measuring, so that the web position advances with the heads' repeats
    model.modes.Measuring = true;

    // Waits up to 10 s for the link and closes the opened table before giving up.
    heads.start();
    if (!runUntil([&link] { return link.connected(); }, 10000)) {
        err << prefix << "no head link at " << options.port << '\n';
        table.CloseMeasurementTable();
        return ExitInvalidInput;
    }
    protocol.Connect();
    int linkLosses = 0;
    // Only counts losses; the recording continues, and a loss sets exit code 4 at the end.
    QObject::connect(&link, &HeadLink::linkLost, [&linkLosses] { ++linkLosses; });

    HeadArming arming(protocol, model);
    // The absolute setting 1 arms the heads for raw density.
    arming.rawDensity = settings.absolute() == 1;
    arming.repeatLength = repeatLength;
    // Arming runs from the last trigger down to trigger 0 for every head, e.g. triggers 2, 1, 0.
    const int lastTrigger = HeadArming::LastTriggerIndex(model.tables, strip);
    for (int head = 1; head <= model.headCount; ++head) {
        model.heads[head - 1].assignedStrip = strip;
        // the last trigger first: only its arming stops the head; empty trigger fields are skipped
        for (int t = lastTrigger; t >= 0; --t)
            arming.ArmHead(head, strip, t);
    }

    QElapsedTimer elapsed;
    elapsed.start();
    if (replay) {
        // Until every record has gone over the link and was taken in.
        uint32_t waiting = 0;
        // Runs events until the port has read all records and its queue is empty; once finished, a
        // failing queue status also ends the wait.
        while (!replay->finished() || (replay->queueStatus(waiting) == FT_OK && waiting > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The condition never holds, so events run for a full 100 ms to take in the last frames.
        runUntil([] { return false; }, 100);
    } else {
        QEventLoop recording;
        // The recording runs for the given seconds, whatever the heads deliver.
        QTimer::singleShot(options.seconds * 1000, &recording, &QEventLoop::quit);
        recording.exec();
    }
    const qint64 tookMs = elapsed.elapsed();

    // The recorder is detached before the table closes, so frames that still arrive after the
    // stops are not passed to it.
    for (int head = 1; head <= model.headCount; ++head)
        protocol.SendStop(head);
    heads.frames().setRecorder(nullptr);
    table.CloseMeasurementTable();
    link.Disconnect();

    // What the table holds: every head position whose frames were recorded, configured or not.
    out << "table: " << table.path() << '\n';
    if (replay) {
        const auto &rows = replay->table().rows();
        // Rows with a negative time carry no usable time, and then no span is reported.
        const qint64 spanMs = rows.empty() || rows.front().msecs < 0 || rows.back().msecs < 0
            ? 0
            : rows.back().msecs - rows.front().msecs;
        out << "replayed " << replay->sent() << " of " << replay->recordCount() << " records in "
            << QString::number(tookMs / 1000.0, 'f', 2) << " s";
        // E.g. 60 s recorded and replayed in 3 s prints "20 x real time".
        if (spanMs > 0 && tookMs > 0)
            out << ", recorded over " << QString::number(spanMs / 1000.0, 'f', 1)
                << " s: " << QString::number(double(spanMs) / double(tookMs), 'f', 0) << " x real time";
        out << '\n';
    }
    // Configured heads are always listed, unconfigured positions only when records came for them,
    // each with the count stored in the table.
    for (int head = 1; head <= HeadPositions; ++head)
        if (head <= model.headCount || table.recordsPerHead()[head - 1] > 0)
            out << "head " << head << ": " << table.storedPerHead()[head - 1] << " records\n";
    if (linkLosses > 0)
        err << prefix << "the head link was lost during the recording\n";
    // Records that did not reach the table were saved in a recovery file beside it.
    if (table.recoveredRecords() > 0)
        err << prefix << table.recoveredRecords() << " records not in the table, kept in "
            << QFileInfo(table.path())
                   .absoluteDir()
                   .filePath(MeasurementTable::recoveryFileName(table.path()))
            << '\n';
    // Lost or recovered records give exit code 3, which outranks exit code 4 for a lost link.
    if (table.lostRecords() > 0 || table.recoveredRecords() > 0) {
        if (table.lostRecords() > 0)
            err << prefix << table.lostRecords() << " records could not be written\n";
        return ExitRecordsLost;
    }
    return linkLosses > 0 ? ExitLinkLost : ExitOk;
}

int runRecord(const QStringList &arguments, QTextStream &, QTextStream &out, QTextStream &err)
{
    return runRecording(arguments, out, err, false);
}

int runReplay(const QStringList &arguments, QTextStream &, QTextStream &out, QTextStream &err)
{
    return runRecording(arguments, out, err, true);
}

// Both registrations share runRecording and differ only in the replay flag passed by runRecord and
// runReplay.
const ToolCommandRegistration registration { { "record",
    "--port PATH --job CODE --strip N --seconds S  record the heads into a job's measurement table",
    runRecord } };
const ToolCommandRegistration replayRegistration { { "replay",
    "--table PATH --job CODE --strip N [--speed N]  play a recorded table back as the heads, into a job's "
    "measurement table (the recorded table is only read)",
    runReplay } };

} // namespace

} // namespace tintor::tool
