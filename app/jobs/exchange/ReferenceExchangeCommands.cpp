/*
 * Connects the recipe editor's export and import commands to the exchange functions: each command
 * takes a path from the optional chooser, computes the field counts from the scan and the job,
 * runs the file operation and reports the outcome through the editor's messages. The job, scan and
 * messages are held by reference and must outlive the object.
 */
#include "ReferenceExchangeCommands.h"

#include "RecipeConsole.h"
#include "ReferenceScan.h"

#include <QDir>

namespace tintor
{

ReferenceExchangeCommands::ReferenceExchangeCommands(
    JobRecipe &job, const ReferenceScan &scan, RecipeMessages &messages)
    : job_(job)
    , scan_(scan)
    , messages_(messages)
{
}

ExchangeFieldCounts ReferenceExchangeCommands::fieldCounts() const
{
    ExchangeFieldCounts counts {};
    for (int h = 1; h <= HeadPositions; ++h) {
        // A strip found by the scan for this head wins over the job's own strip, and the scan's
        // field count for that strip is used, not the job's fieldCount as in JobFieldCounts.
        const int scanned = scan_.run(h).scannedStrip;
        const int strip = scanned != 0 ? scanned : job_.head(h).strip;
        counts[size_t(h - 1)] = strip != 0 ? std::clamp(scan_.FieldCount(h, strip), 0, PatchSlots) : 0;
    }
    return counts;
}

bool ReferenceExchangeCommands::exportReferences()
{
    // Without a chooser, or when it returns an empty path, nothing is written and false is
    // returned without any message.
    const QString path = chooser_ ? chooser_->exportPath() : QString();
    return !path.isEmpty() && exportTo(path);
}

bool ReferenceExchangeCommands::importReferences()
{
    const QString path = chooser_ ? chooser_->importPath() : QString();
    return !path.isEmpty() && importFrom(path);
}

bool ReferenceExchangeCommands::exportTo(const QString &path)
{
    const ExchangeResult result = ExportReferencesFile(job_, fieldCounts(), path, now());
    if (!result.ok)
        messages_.showText(QStringLiteral("References not exported: %1.").arg(result.message));
    else
        messages_.showInformation(
            QStringLiteral("%1 %2 exported to %3.")
                .arg(result.fields)
                .arg(result.fields == 1 ? "reference" : "references", QDir::toNativeSeparators(path)));
    return result.ok;
}

bool ReferenceExchangeCommands::importFrom(const QString &path)
{
    // Import is all or nothing, which the failure message tells the operator.
    const ExchangeResult result = ImportReferencesFile(job_, fieldCounts(), path);
    if (!result.ok)
        messages_.showText(
            QStringLiteral("References not imported, nothing was changed: %1.").arg(result.message));
    else
        messages_.showInformation(
            QStringLiteral("%1 %2 imported from %3.")
                .arg(result.fields)
                .arg(result.fields == 1 ? "reference" : "references", QDir::toNativeSeparators(path)));
    return result.ok;
}

} // namespace tintor
