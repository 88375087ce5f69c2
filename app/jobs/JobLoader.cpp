/*
 * Fills a JobRecipe from one Job or FavJob table row, read by column position. load clears the
 * heads, then reads in a fixed order: scalar settings, strip numbers, each head's colour and
 * filter blocks, the shared tolerance, comment and full-field blocks, then panel slots, references
 * and spectra, and last the name and flags. A malformed required block ends the load with a
 * numbered refusal. The recipe is then left partly filled. Recoverable problems append text to
 * result.logged and loading goes on. stripReached is emitted for each head with a strip as its
 * references are read.
 */
#include "JobLoader.h"

#include "EngineLimits.h"
#include "JobBlocks.h"
#include "JobColumns.h"
#include "ReferenceDensity.h"

#include <QVariant>
#include <optional>

namespace tintor
{

namespace
{

QString text(const QSqlRecord &row, int column)
{
    // A column past the row's end reads as empty instead of failing, so rows with fewer columns
    // load too.
    if (column >= row.count())
        return {};
    const QVariant v = row.value(column);
    // A NULL cell reads as empty text, which number() then treats as absent.
    if (v.isNull())
        return {};
    return v.toString();
}

std::optional<int> number(const QSqlRecord &row, int column)
{
    // Scalar cells are trimmed, so " 12 " reads as 12. Block lines are parsed without trimming.
    return JobBlocks::parseNumber(text(row, column).trimmed());
}

QStringList block(const QSqlRecord &row, int column)
{
    if (column >= row.count())
        return {};
    // A NULL cell converts to an empty byte array and so to no lines, which fails the size checks.
    return JobBlocks::fromBlob(row.value(column).toByteArray());
}

JobLoader::Result refused(int message)
{
    JobLoader::Result r;
    // Only the message is set here; loaded becomes true only at the end of a complete load.
    r.message = message;
    return r;
}

// A shared block of 256 lines in head-major order; every line parsed with get.
template <typename Set> bool readShared(const QStringList &lines, JobRecipe &job, Set set)
{
    // A short block fails as a whole; lines beyond SharedLines are ignored.
    if (lines.size() < JobBlocks::SharedLines)
        return false;
    for (int h = 1; h <= HeadPositions; ++h)
        for (int f = 1; f <= PatchSlots; ++f)
            if (!set(job.field(h, f), f, lines[(h - 1) * PatchSlots + f - 1]))
                return false;
    return true;
}

bool toleranceLine(const QString &line, uint8_t &out)
{
    const std::optional<int> v = JobBlocks::parseNumber(line);
    // The 0..255 range fits uint8_t. A "-1" or "256" anywhere refuses the whole block.
    if (!v || *v < 0 || *v > 255)
        return false;
    out = static_cast<uint8_t>(*v);
    return true;
}

} // namespace

JobLoader::JobLoader(const StripNumbering &strips, QObject *parent)
    : QObject(parent)
    , strips_(strips)
{
}

JobLoader::Result JobLoader::load(const QSqlRecord &row, JobRecipe &job)
{
    using namespace JobColumns;
    Result result;

    // 1. Clear every head.
    job.clearHeads(defaultPrealarm, defaultAlarm);

    // 2. Paper, default tolerances, averaging, cycle times and field counts.
    job.paper = text(row, Paper);
    // Absent or non-numeric values keep the recipe's current value.
    if (const auto v = number(row, PrealarmStd))
        job.prealarmStd = *v;
    if (const auto v = number(row, AlarmStd))
        job.alarmStd = *v;
    if (const auto v = number(row, Smooth))
        job.averaging = *v;
    for (int h = 1; h <= HeadPositions; ++h) {
        if (const auto v = number(row, Timer1 + h - 1))
            job.head(h).cycleTime = *v;
        // An out-of-range count is logged, and the head keeps its cleared count.
        if (const auto v = number(row, Fieldcount1 + h - 1)) {
            // a count beyond the strip's 64 fields would lead every field loop past the strip
            if (*v >= 0 && *v <= PatchSlots)
                job.head(h).fieldCount = static_cast<uint8_t>(*v);
            else
                result.logged.append(QStringLiteral("Error 4.3 Load Fieldcount%1 (%2)").arg(h).arg(*v));
        }
    }

    // 3. Strips. Rows without the layout marker keep each head's strip one column further left.
    const bool currentLayout = text(row, Log) == QLatin1String("-1");
    for (int h = 1; h <= HeadPositions; ++h) {
        JobRecipe::Head &head = job.head(h);
        head.strip = 0;
        // For head 3, the current layout reads column 10 and an older row reads column 9. For head
        // 1, an older row reads column 7.
        const int column = currentLayout ? Stripenr1 + h - 1 : Stripenr1 + h - 2;
        const std::optional<int> stripNo = number(row, column);
        // A missing strip number leaves strip 0, so the head is skipped by the steps below.
        if (!stripNo)
            continue;
        if (*stripNo == JobRecipe::CustomStrip)
            head.strip = JobRecipe::CustomStrip;
        else
            head.strip = strips_.stripPosition(*stripNo);
    }

    // 4. Colours and filter codes of every head with a strip.
    for (int h = 1; h <= HeadPositions; ++h) {
        // The colour and filter blocks of a head without a strip are neither read nor checked.
        if (job.head(h).strip == 0)
            continue;
        const QStringList colours = block(row, Stripecolor1 + h - 1);
        if (colours.size() < JobBlocks::StripecolorLines)
            return refused(231);
        for (int f = 1; f <= PatchSlots; ++f) {
            const QString &line = colours[f - 1];
            if (line.startsWith(QLatin1Char('|')))
                continue; // a statistics line, never interpreted
            const std::optional<int> colour = JobBlocks::parseNumber(line);
            // Any other non-numeric colour line refuses the whole row with 231.
            if (!colour)
                return refused(231);
            job.field(h, f).colour = *colour;
        }
        const QStringList filters = block(row, Syspos1 + h - 1);
        if (filters.size() < JobBlocks::SysposLines)
            return refused(232);
        for (int f = 1; f <= PatchSlots; ++f) {
            const std::optional<int> code = JobBlocks::parseNumber(filters[f - 1]);
            // 1..30 a spectral point, BlackFilter the black density, 0 not chosen yet
            if (!code || *code < 0 || (*code > 30 && *code != BlackFilter))
                return refused(232);
            job.field(h, f).filter = static_cast<uint8_t>(*code);
        }
    }

    // 5. Blocks shared by all heads.
    if (!readShared(block(row, Prealarm), job,
            [](JobRecipe::Field &fd, int, const QString &l) { return toleranceLine(l, fd.prealarm); }))
        return refused(233);
    if (!readShared(block(row, Alarm), job,
            [](JobRecipe::Field &fd, int, const QString &l) { return toleranceLine(l, fd.alarm); }))
        return refused(234);
    // Comment lines are taken as they are; only a short block fails.
    if (!readShared(block(row, Comment), job, [](JobRecipe::Field &fd, int, const QString &l) {
            fd.comment = l;
            return true;
        }))
        return refused(235);
    if (!readShared(block(row, FullField), job, [](JobRecipe::Field &fd, int f, const QString &l) {
            const std::optional<int> solid = JobBlocks::parseNumber(l);
            if (!solid)
                return false;
            fd.solidField = *solid;
            // A field whose solid field is itself gets mode 0. For example, field 5 storing "5"
            // gives mode 0, and storing "7" gives mode 1.
            fd.mode = *solid != f ? 1 : 0;
            return true;
        }))
        return refused(236);

    // 6. Panel slotLines, reference densities and spectral references.
    for (JobRecipe::Head &head : job.heads) {
        // Cleared for every head, including those without a strip, so no values from an earlier
        // recipe survive.
        head.panelSlots.fill(0);
        for (JobRecipe::Field &fd : head.fields)
            fd.reference = 0;
    }
    for (int h = 1; h <= HeadPositions; ++h) {
        JobRecipe::Head &head = job.head(h);
        if (head.strip == 0)
            continue;
        emit stripReached(h);
        const QStringList slotLines = block(row, Sysfield1 + h - 1);
        // A short slot block is only logged; the slots it has are still read.
        if (slotLines.size() < JobBlocks::SysfieldLines)
            result.logged.append(QStringLiteral("Error 4.1 Load Fields (%1)").arg(slotLines.size()));
        for (int s = 0; s < JobBlocks::SysfieldLines && s < slotLines.size(); ++s) {
            const std::optional<int> f = JobBlocks::parseNumber(slotLines[s]);
            // A bad slot is logged with its 1-based number and raw line, and it stays 0.
            if (f && *f >= 0 && *f <= PatchSlots)
                head.panelSlots[s] = static_cast<uint8_t>(*f);
            else
                result.logged.append(
                    QStringLiteral("Error 4.1 Load Fields (%1: %2)").arg(s + 1).arg(slotLines[s]));
        }
        const QStringList refs = block(row, Sysref1 + h - 1);
        if (refs.size() < JobBlocks::SysrefLines)
            result.logged.append(QStringLiteral("Error 4.2 Load References (%1)").arg(refs.size()));
        for (int f = 1; f <= JobBlocks::SysrefLines && f <= refs.size(); ++f) {
            // A value that does not parse or fails ReferenceInRange is logged, and the field's
            // reference stays 0.
            if (const std::optional<int> v = JobBlocks::parseNumber(refs[f - 1]); v && ReferenceInRange(*v))
                head.fields[f - 1].reference = *v;
            else
                result.logged.append(
                    QStringLiteral("Error 4.2 Load References (%1: %2)").arg(f).arg(refs[f - 1]));
        }
        const QStringList spectra = block(row, SpecRef1 + h - 1);
        if (spectra.size() < JobBlocks::SpecRefMinimumLines)
            return refused(237);
        // A block of 3840 to 3967 lines is read as far as it goes; missing pairs count as zero.
        for (int f = 1; f <= PatchSlots; ++f) {
            int nm[SpectralPoints];
            int density[SpectralPoints];
            for (int j = 0; j < SpectralPoints; ++j) {
                const int line = 62 * (f - 1) + 2 * j;
                nm[j] = density[j] = 0;
                if (line + 1 < spectra.size()) {
                    const std::optional<int> a = JobBlocks::parseNumber(spectra[line]);
                    const std::optional<int> b = JobBlocks::parseNumber(spectra[line + 1]);
                    // A non-numeric line inside the present range refuses the row with 237.
                    if (!a || !b)
                        return refused(237);
                    nm[j] = *a;
                    density[j] = *b;
                }
            }
            JobRecipe::SpectralReference &ref = head.fields[f - 1].spectrum;
            ref.clear();
            // every pair is one point, pairs of "0" too
            for (int j = 0; j < SpectralPoints; ++j)
                ref.addPoint(nm[j], density[j] / 1000.0);
        }
    }

    // 7. Name, paper length, equal strips, CMYK.
    // names are stored with apostrophes substituted; the recipe holds the operator's text
    job.name = text(row, Job).replace(QChar(0x01), QLatin1Char('\''));
    if (const auto v = number(row, Paperlength))
        job.paperLength = *v;
    for (int h = 1; h <= HeadPositions; ++h) {
        const auto v = number(row, EqualStripe1 + h - 1);
        // A missing value or one outside 0..HeadPositions gives 0.
        job.head(h).equalStripe = v && *v >= 0 && *v <= HeadPositions ? static_cast<uint8_t>(*v) : 0;
    }
    const auto cmyk = number(row, CMYK);
    // Only an exact 1 turns CMYK on; a missing or other value turns it off.
    job.cmyk = cmyk && *cmyk == 1;

    result.loaded = true;
    return result;
}

} // namespace tintor
