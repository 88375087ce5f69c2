/*
 * Keeps the grids of a job's log (references, measures with their statistics, events, alarms and
 * settings) and the per-patch colour figures, and hands a snapshot of all of it to a report sink.
 * resetStatistics starts a run: it fixes the name, code and date, clears the colour figures,
 * recomputes the reference colours and refills the reference and measures rows from the active
 * patches. Each new reading then goes through refreshStatistics, which rewrites that patch's
 * measures row and adds to its colour figures. rowOf_ maps a head and field to its measures row
 * and is rebuilt by FillMeasures.
 */
#include "JobLog.h"

#include "LogRowTexts.h"
#include "ReadingClock.h"

#include <QDateTime>
#include <cmath>

namespace tintor
{

namespace
{

// The header of the references grid; its first, empty cell sits over the swatch column.
QStringList referenceHeader()
{
    return { QString(), QStringLiteral("Head"), QStringLiteral("Strip"), QStringLiteral("Field"),
        QStringLiteral("Warning"), QStringLiteral("Alarm"), QStringLiteral("Reference"),
        QStringLiteral("Wavelenght"), QStringLiteral("Releated to solid patch n."),
        QStringLiteral("Comment") };
}

QStringList measuresHeader()
{
    return { QString(), QStringLiteral("Head"), QStringLiteral("Strip"), QStringLiteral("Field"),
        QStringLiteral("Color"), QStringLiteral("Alarm"), QStringLiteral("Count"), QStringLiteral("Distance"),
        QStringLiteral("Out of range"), QStringLiteral("Out of range %"), QStringLiteral("Average"),
        QStringLiteral("Standard dev."), QStringLiteral("Actual std. dev."), QStringLiteral("Alarm_D"),
        QString() };
}

// The reference colour of a field from its spectral reference (density per point).
std::optional<Lab> referenceColour(const JobRecipe::Field &field)
{
    const JobRecipe::SpectralReference &reference = field.spectrum;
    if (reference.pointCount <= 0)
        return std::nullopt;
    SpectralCurve curve {};
    // At most SpectralPoints values are taken; points past pointCount stay 0.
    for (int i = 0; i < std::min(reference.pointCount, SpectralPoints); ++i)
        curve[static_cast<size_t>(i)] = reference.density[static_cast<size_t>(i)] * 1000;
    return CurveToLab(curve);
}

} // namespace

JobLog::JobLog(const JobRecipe &job, const ReadingClock &clock, QObject *parent)
    : QObject(parent)
    , job_(job)
    , clock_(clock)
{
    // -1 marks a head and field with no measures row, which FillStatisticsRow skips.
    rowOf_.fill(-1);
    references_.header = referenceHeader();
    measures_.header = measuresHeader();
    events_.header
        = { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Event") };
    alarms_.header = { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Time"),
        QStringLiteral("Code"), QStringLiteral("Alarm") };
    settings_.header = { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Time"),
        QStringLiteral("Setting") };
}

void JobLog::applyHeaderTexts(const std::function<QString(int)> &message)
{
    // Language messages of the header cells, by grid; 0 keeps the cell's own text (the swatch
    // column, Alarm_D, the report-only column). A message the language does not have keeps the
    // text the grid has.
    const auto apply = [&message](QStringList &header, std::initializer_list<int> numbers) {
        // c is the header column, so message numbers are matched to columns by position, and
        // columns past the end of the list keep their text.
        int c = 0;
        for (const int nr : numbers) {
            const QString text = nr > 0 ? message(nr) : QString();
            if (!text.isEmpty() && c < header.size())
                header[c] = text;
            ++c;
        }
    };
    apply(references_.header, { 0, 213, 212, 211, 101, 33, 199, 201, 204, 124 });
    apply(measures_.header, { 0, 213, 212, 211, 2, 33, 130, 203, 131, 0, 135, 103, 136 });
    // Column 9 has 0 in the list above and is set here from the out-of-range message plus " %"; it
    // is left as it is when that message is empty.
    if (const QString out = message(131); !out.isEmpty())
        measures_.header[9] = out + QStringLiteral(" %");
    apply(events_.header, { 40, 28, 31, 124 });
    apply(alarms_.header, { 40, 28, 31, 32, 124 });
    apply(settings_.header, { 40, 28, 31, 124 });
    emit changed();
}

QList<std::pair<int, int>> JobLog::patches() const
{
    QList<std::pair<int, int>> out;
    // Head-major order, with head 1's fields first. Heads with strip 0 are skipped and fields are
    // capped at PatchSlots; this order is the row order of both grids.
    for (int h = 1; h <= HeadPositions; ++h) {
        const JobRecipe::Head &head = job_.head(h);
        if (head.strip == 0)
            continue;
        for (int f = 1; f <= std::min<int>(head.fieldCount, PatchSlots); ++f)
            out.append({ h, f });
    }
    return out;
}

void JobLog::FillReferences()
{
    references_.rows.clear();
    for (const auto &[h, f] : patches())
        references_.rows.append(ReferenceRow(job_, h, f));
    emit changed();
}

void JobLog::FillMeasures()
{
    measures_.rows.clear();
    rowOf_.fill(-1);
    // Kept so that snapshot pairs each measures row with its head and field in the same order.
    rowPatches_ = patches();
    for (const auto &[h, f] : rowPatches_) {
        rowOf_[index(h, f)] = static_cast<int>(measures_.rows.size());
        measures_.rows.append(MeasuresRow(job_, h, f, options_.customStripText));
    }
    emit changed();
}

void JobLog::FillStatisticsRow(int head, int field)
{
    // Takes head then field, while the source is asked with field then head.
    if (head < 1 || head > HeadPositions || field < 1 || field > PatchSlots || !source_)
        return;
    const int row = rowOf_[index(head, field)];
    if (row < 0)
        return;
    PatchFigures p;
    p.count = source_->readingCount(field, head);
    p.webMetres = source_->webMetres(field, head);
    p.outOfAlarm = source_->outOfAlarmCount(field, head);
    p.outOfAlarmMetres = static_cast<double>(p.outOfAlarm) * job_.paperLength / 10000.0;
    p.mean = source_->meanDensity(field, head);
    // The variance is clamped at 0, so a negative value gives a deviation of 0 rather than NaN.
    p.deviation = std::sqrt(std::max(0.0, source_->densityVariance(field, head)));
    p.customStrip = job_.head(head).strip == JobRecipe::CustomStrip;
    p.halftone = IsHalftone(job_, head, field);
    if (p.halftone) {
        const int solid = job_.field(head, field).solidField;
        // The solid mean is filled only when the linked solid field is a valid slot with at least
        // one reading.
        if (solid >= 1 && solid <= PatchSlots && source_->readingCount(solid, head) > 0)
            p.solidMean = source_->meanDensity(solid, head);
    }
    p.inch = options_.inch;
    WriteStatistics(measures_.rows[row], p);
}

// Takes field then head. Each call also adds one reading to the patch's colour figures, so calling
// it twice for one reading counts that reading twice.
void JobLog::refreshStatistics(int field, int head)
{
    if (head < 1 || head > HeadPositions || field < 1 || field > PatchSlots)
        return;
    FillStatisticsRow(head, field);
    const std::optional<Lab> &reference = referenceColour_[index(head, field)];
    // Colour figures are added only when both the reference colour and a current measured colour
    // exist.
    if (source_ && reference) {
        if (const std::optional<Lab> measured = source_->measuredColour(field, head))
            quality_[index(head, field)].add(
                *measured, *reference, IsoSolidTolerances(job_.field(head, field).filter));
    }
}

void JobLog::setTotalDistance(const QString &text)
{
    totalDistance_ = text;
}

void JobLog::stampedRow(LogGrid &grid, qint64 msecs, const QString &number, const QStringList &tail)
{
    // fromMSecsSinceEpoch gives local time, so the date and time cells are local.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecs);
    QStringList row { number, when.toString(QStringLiteral("yyyy-MM-dd")),
        when.toString(QStringLiteral("HH:mm:ss")) };
    row += tail;
    grid.rows.append(row);
    emit changed();
}

void JobLog::addEventRow(const QString &text)
{
    // Numbered from 1 by the current row count, so numbering starts again after clearRunGrids.
    stampedRow(events_, clock_.msecsSinceEpoch(), QString::number(events_.rows.size() + 1), { text });
}

void JobLog::addSettingsLine(const QString &text)
{
    stampedRow(settings_, clock_.msecsSinceEpoch(), QString::number(settings_.rows.size() + 1), { text });
}

void JobLog::addAlarmRow(int rowNumber, qint64 msecsSinceEpoch, int entry, const QString &text)
{
    // When the grid is full, the oldest AlarmRowsTrim rows are removed in one step; the note in
    // the events grid is written only for the first trim of a run.
    if (alarms_.rows.size() >= MaxAlarmRows) {
        if (alarmRowsDropped_ == 0)
            addEventRow(QStringLiteral("More than %1 alarm rows: the oldest are not kept").arg(MaxAlarmRows));
        alarms_.rows.remove(0, AlarmRowsTrim);
        alarmRowsDropped_ += AlarmRowsTrim;
    }
    // The row number comes from the caller, not from the grid's size, so trimming does not change
    // it.
    stampedRow(alarms_, msecsSinceEpoch, QString::number(rowNumber), { QString::number(entry), text });
}

void JobLog::clearRunGrids()
{
    events_.rows.clear();
    alarms_.rows.clear();
    // Resetting the count lets the next run note an overflow again.
    alarmRowsDropped_ = 0;
    settings_.rows.clear();
    emit changed();
}

void JobLog::resetStatistics()
{
    // The name, code and date are fixed here for the whole run.
    jobName_ = job_.name;
    jobCode_ = job_.code;
    date_ = QDateTime::fromMSecsSinceEpoch(clock_.msecsSinceEpoch()).toString(QStringLiteral("yyyy-MM-dd"));
    for (PatchColourQuality &q : quality_)
        q.clear();
    for (int h = 1; h <= HeadPositions; ++h)
        for (int f = 1; f <= PatchSlots; ++f)
            referenceColour_[index(h, f)] = referenceColour(job_.field(h, f));
    // FillMeasures rebuilds rowOf_, which later statistics updates rely on.
    FillReferences();
    FillMeasures();
}

JobLogData JobLog::snapshot() const
{
    JobLogData data;
    // The console clears the job's name when it ends the run; the log keeps the one it started with.
    data.jobName = jobName_.isEmpty() ? job_.name : jobName_;
    data.jobCode = jobCode_.isEmpty() ? job_.code : jobCode_;
    data.date = date_;
    data.company = options_.company;
    data.logo = options_.logo;
    data.totalDistance = totalDistance_;
    data.memoCaptions = options_.memoCaptions;
    data.memoValues = job_.memo;
    data.references = references_;
    data.measures = measures_;
    data.events = events_;
    data.alarms = alarms_;
    data.settings = settings_;
    data.printEvents = options_.printEvents;
    data.printSettings = options_.printSettings;
    data.printAlarms = options_.printAlarms;
    // Swatches and quality rows follow rowPatches_, the same order as the measures rows.
    for (const auto &[h, f] : rowPatches_) {
        data.swatches.append(static_cast<uint32_t>(job_.field(h, f).colour));
        const PatchColourQuality &q = quality_[index(h, f)];
        PatchQualityRow row;
        row.head = h;
        row.field = f;
        row.count = q.count();
        row.meanDeltaEab = q.meanDeltaEab();
        row.meanDeltaE00 = q.meanDeltaE00();
        row.maxDeltaE00 = q.maxDeltaE00();
        row.solid = !IsHalftone(job_, h, f);
        row.limits = IsoSolidTolerances(job_.field(h, f).filter);
        row.deviationShare = q.deviationShare();
        row.variationShare = q.variationShare();
        // Capability is tried only for patches with readings, and it stays empty when
        // DensityCapability rejects the deviation or the alarm.
        if (source_ && source_->readingCount(f, h) > 0)
            row.capability = DensityCapability(source_->meanDensity(f, h),
                std::sqrt(std::max(0.0, source_->densityVariance(f, h))), job_.field(h, f).reference / 100.0,
                job_.field(h, f).alarm / 100.0);
        data.quality.append(row);
    }
    return data;
}

std::vector<JobBlocks::StatisticsRow> JobLog::statisticsRows() const
{
    constexpr int StatisticsPart = 13;
    // The first 13 cells come from measures cells 1 to 13 and the rest from reference cells 1
    // onward, skipping each grid's swatch cell.
    constexpr int ReferencePart = JobBlocks::StatisticsCells - StatisticsPart;
    std::vector<JobBlocks::StatisticsRow> rows;
    rows.reserve(static_cast<size_t>(measures_.rows.size()));
    for (qsizetype r = 0; r < measures_.rows.size(); ++r) {
        JobBlocks::StatisticsRow row;
        // cell 0 of both grids is the colour swatch
        for (int c = 0; c < StatisticsPart; ++c)
            row[static_cast<size_t>(c)] = measures_.rows[r].value(c + 1);
        // value() gives an empty list or an empty cell when a row or cell is missing, so shorter
        // grids yield empty cells.
        const QStringList reference = references_.rows.value(r);
        for (int c = 0; c < ReferencePart; ++c)
            row[static_cast<size_t>(StatisticsPart + c)] = reference.value(c + 1);
        rows.push_back(row);
    }
    return rows;
}

void JobLog::ExportAndReport(bool exportFiles, bool preview)
{
    // Nothing is produced when reports are turned off by the options or by the shared flag, or
    // when no sink is set.
    if (options_.reportsDisabled || (reportsDisabledFlag_ && *reportsDisabledFlag_) || !sink_)
        return;
    sink_->produceReport(snapshot(), exportFiles, preview);
}

} // namespace tintor
