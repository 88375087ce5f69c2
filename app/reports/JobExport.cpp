/*
 * Writes a job's PDF, its JSON copy and its CSV on a worker thread and reports the outcome on the
 * object's own thread. ExportJobFiles works in a fixed order: it renders the PDF, writes the PDF
 * and the JSON, then writes the CSV, collecting one problem message per failed step.
 * JobExportService owns a copy of the log for the running export and starts one worker at a time.
 * Its deliver step turns the finished result into signals and keeps the log copy for retry when a
 * file could not be written.
 */
#include "JobExport.h"

#include "CsvText.h"
#include "JobReport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tintor
{

namespace
{

// The folder below an existing measurement folder; empty, or the reason it cannot be used.
QString prepareFolder(const QString &measFolder, const QString &folder)
{
    // Checked first because mkpath would otherwise create the missing measurement folder together
    // with the subfolder.
    if (!QFileInfo(measFolder).isDir())
        return QStringLiteral("Cannot write into the folder %1: the measurement folder %2 does not exist.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(measFolder));
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return QStringLiteral("Cannot write into the folder %1: it cannot be created.")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

} // namespace

ExportOutcome ExportJobFiles(const JobLogData &data, const QString &measFolder, const QString &printedAt,
    const std::atomic_bool *cancel, const std::function<void(int)> &progress)
{
    ExportOutcome out;
    out.paths = JobExportPaths(measFolder, data.jobName, data.jobCode);
    const auto tell = [&](int percent) {
        if (progress)
            progress(percent);
    };
    const auto stopped = [&] { return cancel && cancel->load(); };
    // The renaming note is a problem message but does not affect ok(), which looks only at the
    // written flags.
    if (out.paths.renamed)
        out.problems.append(
            QStringLiteral("The job name or code has characters not allowed in file names; they "
                           "were replaced by \"_\": %1")
                .arg(QFileInfo(out.paths.pdfFile).fileName()));
    tell(0);
    // PDF and its JSON copy.
    JobReportOptions options;
    options.allParts = true;
    options.printedAt = printedAt;
    options.cancel = cancel;
    const QByteArray pdf = RenderJobReportPdf(data, options, &out.pages);
    // Cancellation is checked only here, after rendering; once past this point both files are
    // written even if cancel is set later.
    if (stopped()) {
        out.cancelled = true;
        return out;
    }
    tell(60);
    QString problem = prepareFolder(measFolder, out.paths.pdfFolder);
    // An empty rendering counts as a failure only when the folder itself was usable, so one
    // message is reported per file.
    if (problem.isEmpty() && pdf.isEmpty())
        problem = QStringLiteral("The report of %1 could not be drawn.").arg(data.jobName);
    if (problem.isEmpty()) {
        QString message;
        // The JSON copy is written only after the PDF succeeded, and pdfWritten is true only when
        // both were written.
        out.pdfWritten = WriteExportFile(out.paths.pdfFile, pdf, &message)
            && WriteExportFile(out.paths.jsonFile, JobReportJson(data), &message);
        if (!out.pdfWritten)
            problem = message;
    }
    if (!problem.isEmpty())
        out.problems.append(problem);
    tell(80);
    // CSV.
    const QList<QStringList> rows = CsvRows(data);
    out.csvRows = static_cast<int>(rows.size());
    // The CSV is written whatever happened to the PDF.
    problem = prepareFolder(measFolder, out.paths.csvFolder);
    if (problem.isEmpty()) {
        QString message;
        out.csvWritten = WriteExportFile(out.paths.csvFile, CsvFileContent(rows), &message);
        if (!out.csvWritten)
            problem = message;
    }
    if (!problem.isEmpty())
        out.problems.append(problem);
    tell(100);
    return out;
}

JobExportService::JobExportService(std::function<QString()> measFolder, QObject *parent)
    : QObject(parent)
    , measFolder_(std::move(measFolder))
{
}

JobExportService::~JobExportService()
{
    if (worker_.joinable())
        worker_.join();
}

void JobExportService::produceReport(const JobLogData &data, bool exportFiles, bool preview)
{
    if (exportFiles)
        start(data);
    if (preview && preview_)
        preview_->showReport(data);
}

void JobExportService::start(const JobLogData &data)
{
    // The earlier outcome is delivered before result_ and running_ are overwritten for the new
    // export.
    if (worker_.joinable()) {
        // One export at a time: the previous one finishes first.
        worker_.join();
        deliver();
    }
    // The worker reads this copy, so the caller's log may change or go away once start returns.
    running_ = std::make_unique<JobLogData>(data);
    cancel_ = false;
    finished_ = false;
    // The folder and the timestamp are taken here, on the calling thread, and captured by value.
    const QString folder = measFolder_();
    const QString printedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    emit started();
    worker_ = std::thread([this, folder, printedAt] {
        result_ = ExportJobFiles(*running_, folder, printedAt, &cancel_, [this](int percent) {
            // Progress is posted as a queued call, so the signal is emitted on this object's
            // thread and not on the worker's.
            QMetaObject::invokeMethod(
                this, [this, percent] { emit progressChanged(percent); }, Qt::QueuedConnection);
        });
        // Set before the queued deliver is posted, so busy() turns false and deliver accepts the
        // result.
        finished_ = true;
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    });
}

void JobExportService::deliver()
{
    // Returns early when there is nothing to hand over, as for a queued deliver whose export was
    // already delivered by start or waitUntilDone.
    if (!running_ || !finished_)
        return;
    // The worker may still be inside its final queued call; joining first means result_ is
    // complete when it is copied.
    if (worker_.joinable())
        worker_.join();
    last_ = result_;
    // A cancelled or fully written export leaves nothing to retry; otherwise the log copy moves to
    // pending_.
    if (last_.ok() || last_.cancelled)
        pending_.reset();
    else
        pending_ = std::move(running_);
    running_.reset();
    for (const QString &problem : last_.problems)
        emit failed(problem);
    emit finished(last_);
}

bool JobExportService::retry()
{
    if (!pending_ || busy())
        return false;
    // Copied first because start may run deliver, which can reset pending_ while data still refers
    // to it.
    const JobLogData data = *pending_;
    start(data);
    return true;
}

void JobExportService::waitUntilDone()
{
    if (worker_.joinable())
        worker_.join();
    // Called directly, so the outcome is reported even when no event loop processes the queued
    // call.
    deliver();
}

} // namespace tintor
