#pragma once

#include "Colorimetry.h"
#include "JobRecipe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

namespace tintor
{

// Exchange of a job's references with other colour tools: CxF3 (ISO 17972-1) and CSV, out and in.
//
// A field is named "Unit h Field f" in both files, whatever its comment says: the name is unique
// and stable, so a file written from one job can be read into another job with the same strips.
// The comment travels as a tag of the CxF3 object and as a CSV column, but is not read back.
//
// The spectrum is written as reflectance 10^-density at 400, 410 ... 700 nm (31 values). The
// system's own axis measures the 14th and 23rd points at 535 and 625 nm; on import the points take
// that axis again. L*a*b* (D50, 2 degree observer) is computed from the spectrum by the system's
// colorimetry; on import it is not read, the spectrum is what counts.

// Fields per head that may carry references: 0 for a head without strip.
using ExchangeFieldCounts = std::array<int, HeadPositions>;
// The field counts as the job holds them (its field count when the head has a strip).
ExchangeFieldCounts JobFieldCounts(const JobRecipe &job);

QString ExchangeFieldName(int head, int field);

// One field's reference as the files carry it.
struct ExchangedReference {
    int head = 0;
    int field = 0;
    QString name;
    QString comment;
    int32_t density = 0; // x 100
    bool hasSpectrum = false;
    SpectralCurve spectrum {}; // density x 1000, as stored
    Lab lab;
};

// Every field that has a reference density or a spectral reference, head by head.
std::vector<ExchangedReference> JobReferences(const JobRecipe &job, const ExchangeFieldCounts &counts);

QByteArray ReferencesCxf(const JobRecipe &job, const ExchangeFieldCounts &counts, const QDateTime &created);
// One header line, then one line per field: head, field, name, density, L, a, b, 31 spectral
// reflectances from 400 to 700 nm. UTF-8, CR LF.
QByteArray ReferencesCsv(const JobRecipe &job, const ExchangeFieldCounts &counts);

// Files larger than this are refused before they are read.
inline constexpr qint64 MaxExchangeFileBytes = 16 * 1024 * 1024;

struct ExchangeResult {
    bool ok = false;
    QString message; // what was wrong, or what was done
    int fields = 0; // fields written or changed
};

// Reads the references of a CxF3 document into the job's fields by name: the spectral reference,
// and the density from the object's "Density" tag, or else from the spectrum at the field's filter
// (the highest density while the filter is not chosen). Everything is checked before anything is
// applied: on any fault the job stays as it was.
ExchangeResult ImportReferencesCxf(
    JobRecipe &job, const ExchangeFieldCounts &counts, const QByteArray &document);
// Reads a table as ReferencesCsv writes it: the header line, then per field its head and field
// number, its name (empty, or the field's own), its density (empty: from the spectrum, as above),
// L*a*b* (not read) and the 31 reflectances (all or none). Checked whole before anything is applied.
ExchangeResult ImportReferencesCsv(
    JobRecipe &job, const ExchangeFieldCounts &counts, const QByteArray &document);
// Reads CSV when the path ends in ".csv" (any case), CxF3 otherwise.
ExchangeResult ImportReferencesFile(JobRecipe &job, const ExchangeFieldCounts &counts, const QString &path);

// Writes CSV when the path ends in ".csv" (any case), CxF3 otherwise.
ExchangeResult ExportReferencesFile(
    const JobRecipe &job, const ExchangeFieldCounts &counts, const QString &path, const QDateTime &created);

} // namespace tintor
