#pragma once

#include "ExportFiles.h"
#include "JobLog.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tintor
{

// The outcome of one export of a job's files.
struct ExportOutcome {
    ExportPaths paths;
    bool csvWritten = false;
    bool pdfWritten = false;
    bool cancelled = false;
    int pages = 0;
    int csvRows = 0;
    QStringList problems; // one message per file that could not be written, naming folder and reason
    bool ok() const { return csvWritten && pdfWritten; }
};

// Writes the job's CSV file, its PDF report and the report's JSON copy below the measurement
// folder. The CSV and PDF folders are made when the measurement folder exists. Safe to run on any
// thread; progress (0 to 100) is told through the callback.
ExportOutcome ExportJobFiles(const JobLogData &data, const QString &measFolder, const QString &printedAt,
    const std::atomic_bool *cancel = nullptr, const std::function<void(int)> &progress = {});

// What the log screen shows of the report: the printed report's preview.
class ReportPreview
{
public:
    virtual ~ReportPreview() = default;
    virtual void showReport(const JobLogData &data) = 0;
};

// The end-of-job export, off the user-interface thread: the console hands over a copy of the log
// and goes on; the files are written by a worker thread and the outcome comes back on the
// user-interface thread. A failed export keeps its copy of the log so it can be tried again.
class JobExportService : public QObject, public JobReportSink
{
    Q_OBJECT
public:
    // measFolder: read at every export (the configuration may move it).
    explicit JobExportService(std::function<QString()> measFolder, QObject *parent = nullptr);
    ~JobExportService() override;

    void setPreview(ReportPreview *preview) { preview_ = preview; }

    void produceReport(const JobLogData &data, bool exportFiles, bool preview) override;

    bool busy() const { return worker_.joinable() && !finished_; }
    // Asks the running export to stop; its files are not written.
    void cancel() { cancel_ = true; }
    // Writes the last job's files again (after the operator made room or mended the folder).
    bool retry();
    bool canRetry() const { return pending_ != nullptr; }
    // Waits until the running export has finished and its outcome was reported.
    void waitUntilDone();
    const ExportOutcome &lastOutcome() const { return last_; }

signals:
    void started();
    void progressChanged(int percent);
    // Emitted on the user-interface thread when an export ended.
    void finished(const ExportOutcome &outcome);
    // One message per file that could not be written (folder and reason).
    void failed(const QString &message);

private:
    void start(const JobLogData &data);
    void deliver();

    std::function<QString()> measFolder_;
    ReportPreview *preview_ = nullptr;
    std::thread worker_;
    std::atomic_bool cancel_ { false };
    std::atomic_bool finished_ { false };
    ExportOutcome result_; // written by the worker, read after it finished
    ExportOutcome last_;
    std::unique_ptr<JobLogData> running_;
    std::unique_ptr<JobLogData> pending_; // the copy of a failed export, for retry
};

} // namespace tintor
