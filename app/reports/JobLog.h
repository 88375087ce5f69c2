#pragma once

#include "ColourQuality.h"
#include "ConsoleOutputs.h"
#include "JobBlocks.h"
#include "JobLogData.h"
#include "JobRecipe.h"
#include "LogScreenRows.h"

#include <QObject>
#include <array>
#include <functional>
#include <optional>

namespace tintor
{

class ReadingClock;

// What the log reads of the evaluation for a patch's statistics row.
class PatchStatisticsSource
{
public:
    virtual ~PatchStatisticsSource() = default;
    virtual qint64 readingCount(int field, int head) const = 0;
    virtual qint64 outOfAlarmCount(int field, int head) const = 0;
    // Web length between the patch's first and last reading, in metres.
    virtual double webMetres(int field, int head) const = 0;
    virtual double meanDensity(int field, int head) const = 0;
    virtual double densityVariance(int field, int head) const = 0;
    // The colour of the newest reading; empty without a measured spectrum.
    virtual std::optional<Lab> measuredColour(int field, int head) const = 0;
};

// Where the end-of-job report goes: the export of the CSV and PDF files and the printed report.
class JobReportSink
{
public:
    virtual ~JobReportSink() = default;
    virtual void produceReport(const JobLogData &data, bool exportFiles, bool preview) = 0;
};

// Options of the log that come from the configuration.
struct JobLogOptions {
    bool inch = false; // lengths in feet
    QString customStripText = QStringLiteral("C"); // strip text of the custom strip in the measures
    QString company;
    QImage logo; // the customer's logo (null: none)
    std::array<QString, 5> memoCaptions {};
    bool printEvents = true;
    bool printSettings = true;
    bool printAlarms = true;
    bool reportsDisabled = false;
};

// The record of the current or last job that the log and statistics screen shows: the references
// and statistics of every patch of every ink, and the job's events, alarms and setting changes.
// The console fills it while a job runs; at the end of the job it hands a copy to the report sink.
// User-interface thread only.
class JobLog : public QObject, public ConsoleEventLog, public LogScreenRows
{
    Q_OBJECT
public:
    // Alarm rows a job keeps over a shift: beyond them the oldest AlarmRowsTrim go, once said among
    // the events (a field flapping between pre-alarm and alarm writes a row at every reading while
    // "Error Rep. Time" is 0).
    static constexpr int MaxAlarmRows = 20000;
    static constexpr int AlarmRowsTrim = 1000;
    JobLog(const JobRecipe &job, const ReadingClock &clock, QObject *parent = nullptr);

    void setStatisticsSource(const PatchStatisticsSource *source) { source_ = source; }
    void setReportSink(JobReportSink *sink) { sink_ = sink; }
    void setOptions(const JobLogOptions &options) { options_ = options; }
    // The process flag that disables the reports (set by the start-up checks after the log exists).
    void setReportsDisabledFlag(const bool *flag) { reportsDisabledFlag_ = flag; }
    const JobLogOptions &options() const { return options_; }

    // The references of every patch of every ink (at the start of a job and from the recipe editor).
    void FillReferences();
    // The descriptive cells of the statistics rows, one per patch.
    void FillMeasures();
    // The statistics cells of one patch from the evaluation.
    void FillStatisticsRow(int head, int field);
    // The console's distance label, printed in the measurement report.
    void setTotalDistance(const QString &text);
    // Export (CSV and PDF) and/or the printed report of the job in the grids.
    void ExportAndReport(bool exportFiles, bool preview);

    // ConsoleEventLog
    void addEvent(const QString &text) override { addEventRow(text); }
    void addSettingsLine(const QString &text) override;
    void clearRunGrids() override;
    void resetStatistics() override;
    void endOfJobReport(bool show) override { ExportAndReport(true, show); }
    // LogScreenRows
    void addEventRow(const QString &text) override;
    void addAlarmRow(int rowNumber, qint64 msecsSinceEpoch, int entry, const QString &text) override;
    void refreshStatistics(int field, int head) override;

    const LogGrid &references() const { return references_; }
    const LogGrid &measures() const { return measures_; }
    const LogGrid &events() const { return events_; }
    const LogGrid &alarms() const { return alarms_; }
    // Alarm rows of the run no longer kept.
    qint64 alarmRowsDropped() const { return alarmRowsDropped_; }
    const LogGrid &settings() const { return settings_; }
    const PatchColourQuality &quality(int head, int field) const { return quality_[index(head, field)]; }
    // The measures row of a patch, -1 when the patch has none.
    int measuresRow(int head, int field) const { return rowOf_[index(head, field)]; }
    // The grids' header texts from the language's messages (after every language load).
    void applyHeaderTexts(const std::function<QString(int)> &message);
    // A copy of everything the exports and the report need.
    JobLogData snapshot() const;
    // The end-of-job statistics the job's row keeps: per measures row its 13 statistics cells and
    // the 9 cells of the references row of the same number.
    std::vector<JobBlocks::StatisticsRow> statisticsRows() const;

signals:
    void changed();

private:
    static size_t index(int head, int field)
    {
        return static_cast<size_t>((head - 1) * PatchSlots + field - 1);
    }
    void stampedRow(LogGrid &grid, qint64 msecs, const QString &number, const QStringList &tail);
    QList<std::pair<int, int>> patches() const;

    const JobRecipe &job_;
    const ReadingClock &clock_;
    const PatchStatisticsSource *source_ = nullptr;
    JobReportSink *sink_ = nullptr;
    const bool *reportsDisabledFlag_ = nullptr;
    JobLogOptions options_;
    QString jobName_;
    QString jobCode_;
    QString date_;
    QString totalDistance_;
    LogGrid references_;
    LogGrid measures_;
    LogGrid events_;
    LogGrid alarms_;
    qint64 alarmRowsDropped_ = 0;
    LogGrid settings_;
    std::array<int, HeadPositions * PatchSlots> rowOf_ {};
    QList<std::pair<int, int>> rowPatches_; // (head, field) of each measures row
    std::array<PatchColourQuality, HeadPositions * PatchSlots> quality_ {};
    std::array<std::optional<Lab>, HeadPositions * PatchSlots> referenceColour_ {};
};

} // namespace tintor
