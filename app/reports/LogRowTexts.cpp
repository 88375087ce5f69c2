/*
 * Turns a job recipe's patch fields and measured figures into the text cells of the log screen's
 * references and statistics rows. ReferenceRow fills a whole references row; MeasuresRow builds
 * the descriptive cells of a statistics row and reuses the alarm cell of the references row;
 * WriteStatistics then fills the measured cells of that same row. Halftone patches are shown as
 * dot gain computed against their solid field, and other patches as densities.
 */
#include "LogRowTexts.h"

#include "Colorimetry.h"

#include <cmath>

namespace tintor
{

// The four codes in the switch have names and code 0 has no text; only after that does the
// wavelength rule apply, so codes 3, 14 and 23 never show as nanometres.
QString FilterName(int filterCode)
{
    switch (filterCode) {
    case 23:
        return QStringLiteral("Cyan");
    case 14:
        return QStringLiteral("Magenta");
    case 3:
        return QStringLiteral("Yellow");
    case 64:
        return QStringLiteral("Black");
    case 0:
        return {};
    default:
        break;
    }
    // Codes outside 1 to 30 show as the bare number; inside, each step is 10 nm from 400, e.g.
    // code 7 gives "470 nm".
    if (filterCode < 1 || filterCode > 30)
        return QString::number(filterCode);
    return QStringLiteral("%1 nm").arg(400 + 10 * filterCode);
}

bool IsHalftone(const JobRecipe &job, int head, int field)
{
    const JobRecipe::Field &f = job.field(head, field);
    // Zero means the field has no solid, and a field that names itself as its solid is treated as
    // a solid.
    return f.solidField != 0 && f.solidField != field;
}

namespace
{

QString stripText(const JobRecipe &job, int head, const QString &customText)
{
    const int strip = job.head(head).strip;
    // The custom strip shows the caller's text instead of its number.
    return strip == JobRecipe::CustomStrip ? customText : QString::number(strip);
}

double dotGain(double tint, double solid)
{
    return DotArea(tint, solid, 0);
}

} // namespace

QStringList ReferenceRow(const JobRecipe &job, int head, int field)
{
    const JobRecipe::Field &f = job.field(head, field);
    QStringList row(ReferenceCells);
    row[1] = QString::number(head);
    row[2] = stripText(job, head, QStringLiteral("C"));
    row[3] = QString::number(field);
    // Reference and alarm limits are stored in hundredths, e.g. 150 becomes 1.50.
    const double reference = f.reference / 100.0;
    if (IsHalftone(job, head, field)) {
        const int solidField = f.solidField;
        const double solid
            = solidField >= 1 && solidField <= PatchSlots ? job.field(head, solidField).reference / 100.0 : 0;
        const auto percent
            = [](double v) { return QStringLiteral("%1 %").arg(static_cast<int>(std::lround(v))); };
        // Each limit cell is the rounded dot gain at reference plus limit minus the rounded gain
        // at the reference, so it reads as extra gain in whole percent.
        const long referenceGain = std::lround(dotGain(reference, solid));
        row[4] = percent(
            static_cast<double>(std::lround(dotGain(reference + f.prealarm / 100.0, solid)) - referenceGain));
        row[5] = percent(
            static_cast<double>(std::lround(dotGain(reference + f.alarm / 100.0, solid)) - referenceGain));
        row[6] = percent(static_cast<double>(referenceGain));
    } else {
        // A width of 1 does not pad the text, so an alarm of 15 gives "0.15 D".
        row[4] = QString::asprintf("%1.2f D", f.prealarm / 100.0);
        row[5] = QString::asprintf("%1.2f D", f.alarm / 100.0);
        row[6] = QString::asprintf("%2.2f D", reference);
    }
    row[7] = FilterName(f.filter);
    row[8] = f.solidField ? QString::number(f.solidField) : QString();
    row[9] = f.comment;
    return row;
}

QStringList MeasuresRow(const JobRecipe &job, int head, int field, const QString &customStripText)
{
    const JobRecipe::Field &f = job.field(head, field);
    // The whole references row is built only to copy its alarm cell, so halftone and solid patches
    // show the same alarm text on both grids.
    const QStringList reference = ReferenceRow(job, head, field);
    QStringList row(MeasureCells);
    row[1] = QString::number(head);
    row[2] = stripText(job, head, customStripText);
    row[3] = QString::number(field);
    row[4] = FilterName(f.filter);
    row[5] = reference[5];
    // Cell 13 always holds the raw alarm density, even for halftone patches.
    row[13] = QString::asprintf("%1.2f", f.alarm / 100.0);
    return row;
}

QString WebLengthText(double metres, bool inch)
{
    // 3.28084 feet per metre, e.g. 100 m gives "328.1 ft".
    if (inch)
        return QString::asprintf("%.1f ft", metres * 3.28084);
    return QString::asprintf("%.1f m", metres);
}

void WriteStatistics(QStringList &row, const PatchFigures &p)
{
    // A shorter row is padded so that every cell index written below exists.
    if (row.size() < MeasureCells)
        row.resize(MeasureCells);
    row[6] = QString::number(p.count);
    row[7] = p.customStrip ? QString() : WebLengthText(p.webMetres, p.inch);
    row[8] = QString::number(p.outOfAlarm);
    const double share
        = p.count > 0 ? 100.0 * static_cast<double>(p.outOfAlarm) / static_cast<double>(p.count) : 0.0;
    row[9] = QString::asprintf("%.1f %%", share);
    row[10] = QString::asprintf("%.2f", p.mean);
    if (!p.halftone) {
        row[11] = QString::asprintf("%.3f D", p.mean);
        row[12] = QString::asprintf("%.3f D", p.deviation);
    } else if (!p.solidMean || *p.solidMean <= 0 || *p.solidMean <= p.mean) {
        row[11] = QStringLiteral("N.A.");
        row[12] = QStringLiteral("N.A.");
    } else {
        const double gain = dotGain(p.mean, *p.solidMean);
        row[11] = QString::asprintf("%.1f %%", gain);
        // The spread is shown as the gain at mean plus one deviation minus the gain at the mean.
        row[12] = QString::asprintf("%.2f %%", dotGain(p.mean + p.deviation, *p.solidMean) - gain);
    }
    // The custom strip leaves both length cells empty.
    row[14] = p.customStrip ? QString() : WebLengthText(p.outOfAlarmMetres, p.inch);
}

} // namespace tintor
