/*
 * Turns a job's reference densities and spectral references into a CxF3 document or a CSV table,
 * and reads either format back into the job. Export goes through JobReferences, which picks the
 * fields worth writing and converts their spectra to whole thousandths of density; both writers
 * turn each thousandth back into a reflectance. Import runs in two stages: ImportReferencesCxf or
 * ImportReferencesCsv parse the document into ReadObject records, then applyObjects checks every
 * record against the job and the field counts and changes fields only when all of them pass.
 * ImportReferencesFile and ExportReferencesFile add the size limit and choose the format by the
 * path's extension.
 */
#include "ReferenceExchange.h"

#include "ColourSettings.h"
#include "ReferenceDensity.h"
#include "ReferenceScan.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace tintor
{

namespace
{

// Every element the writer emits is in this namespace; the reader ignores elements outside it and
// refuses a root that is not CxF in it.
const QString CxfNamespace = QStringLiteral("http://colorexchangeformat.com/CxF3-core");
// Id of the single colour specification written at the end of the document; the Lab and spectrum
// elements name it by this value.
const QString Specification = QStringLiteral("CS_D50_2");
// Name of the tag carrying the reference density; it is written for every exported object and is
// the only tag the CxF3 reader looks at.
const QString DensityTag = QStringLiteral("Density");
// Written only when a field's comment is not empty, and never read back.
const QString CommentTag = QStringLiteral("Comment");

// True only when the stored curve has exactly SpectralPoints points, at least one non-zero
// wavelength and at least one non-zero density; a cleared or all-zero curve counts as no spectrum,
// so such a field is exported only when it has a reference density.
bool hasSpectrum(const JobRecipe::SpectralReference &s)
{
    if (s.pointCount != SpectralPoints)
        return false;
    const bool axis = std::any_of(s.wavelength.begin(), s.wavelength.end(), [](int nm) { return nm != 0; });
    const bool values = std::any_of(s.density.begin(), s.density.end(), [](double d) { return d != 0.0; });
    return axis && values;
}

// Converts a density in thousandths to a reflectance, 10 to the power of minus the density: 1500
// gives 10^-1.5, written as 0.0316227766, which applyObjects turns back into 1500.
QString reflectanceText(int densityThousandths)
{
    // Ten significant digits bring the density back to the thousandth it is stored in.
    return QString::number(std::pow(10.0, -densityThousandths / 1000.0), 'g', 10);
}

// Fixed notation with two decimals, so 52.346 is written as 52.35; the same text goes into CxF3
// and CSV.
QString labText(double value)
{
    return QString::number(value, 'f', 2);
}

// Leaves text alone unless it holds a comma, a quote or a line break; otherwise it wraps the text
// in quotes and doubles each inner quote, so a"b becomes "a""b", which csvCells reads back as a"b.
QString csvCell(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One object of the document as read, before it is checked against the job.
struct ReadObject {
    // The object's Name attribute in CxF3, or the name ExchangeFieldName builds from a CSV line's
    // head and field; applyObjects parses head and field back out of it.
    QString name;
    // The line the object starts on, counted from 1, used only in messages.
    qint64 line = 0;
    QString where; // how messages name it; empty: the CxF3 object and its line
    QString density; // the tag's text, empty when absent
    // Tells an absent tag from one with empty text; only a present density is parsed, otherwise
    // the density is derived from the spectrum.
    bool hasDensity = false;
    // Whitespace-separated reflectances; CSV import joins its cells with single spaces so that
    // applyObjects splits both formats the same way.
    QString spectrum; // the element's text
    // The spectrum's StartWL attribute; empty when absent and always empty from CSV, which
    // applyObjects accepts as 400.
    QString startWl;
    bool hasSpectrum = false;
};

QString at(const ReadObject &o)
{
    if (!o.where.isEmpty())
        return o.where;
    return QStringLiteral("object \"%1\" (line %2)").arg(o.name).arg(o.line);
}

// A refusal with its message and no fields changed; every refusal in this file goes through it.
ExchangeResult fault(const QString &message)
{
    return { false, message, 0 };
}

// Declared ahead so both importers can call it; its body follows ImportReferencesCxf.
ExchangeResult applyObjects(
    JobRecipe &job, const ExchangeFieldCounts &counts, const std::vector<ReadObject> &objects);

} // namespace

// A head whose strip is 0 gets 0 fields, so none of its fields is written or accepted; otherwise
// it gets its fieldCount, clamped to 0..PatchSlots so that indexing by field number stays within
// the slots.
ExchangeFieldCounts JobFieldCounts(const JobRecipe &job)
{
    ExchangeFieldCounts counts {};
    for (int h = 1; h <= HeadPositions; ++h)
        counts[size_t(h - 1)]
            = job.head(h).strip != 0 ? std::clamp(int(job.head(h).fieldCount), 0, PatchSlots) : 0;
    return counts;
}

// The one name form both formats use; applyObjects matches it back with a regular expression, so a
// change here needs the same change in that pattern.
QString ExchangeFieldName(int head, int field)
{
    return QStringLiteral("Unit %1 Field %2").arg(head).arg(field);
}

// Walks heads 1 to HeadPositions and, within each, fields 1 to the clamped count, and keeps each
// field that has a non-zero reference or a spectrum by hasSpectrum; both writers and the export
// count call it, so all three see the same list.
std::vector<ExchangedReference> JobReferences(const JobRecipe &job, const ExchangeFieldCounts &counts)
{
    std::vector<ExchangedReference> out;
    for (int h = 1; h <= HeadPositions; ++h) {
        const int count = std::clamp(counts[size_t(h - 1)], 0, PatchSlots);
        for (int f = 1; f <= count; ++f) {
            const JobRecipe::Field &field = job.field(h, f);
            const bool spectral = hasSpectrum(field.spectrum);
            // A field with neither is left out entirely; one with only a spectrum is kept with
            // density 0.
            if (field.reference == 0 && !spectral)
                continue;
            ExchangedReference r;
            r.head = h;
            r.field = f;
            r.name = ExchangeFieldName(h, f);
            r.comment = field.comment;
            r.density = field.reference;
            r.hasSpectrum = spectral;
            if (spectral) {
                // Stored densities are fractional; multiplying by 1000 and rounding gives the
                // whole thousandths the writers expect, so 0.4567 becomes 457.
                for (int k = 0; k < SpectralPoints; ++k)
                    r.spectrum[size_t(k)] = std::round(field.spectrum.density[size_t(k)] * 1000.0);
                // Lab is computed from the rounded curve, so it matches the reflectances actually
                // written.
                r.lab = CurveToLab(r.spectrum);
            }
            out.push_back(r);
        }
    }
    return out;
}

// Writes one CxF3 document: the file information, one Standard object per entry of JobReferences,
// then the one colour specification they all name. The same created time stamps the file and each
// object.
QByteArray ReferencesCxf(const JobRecipe &job, const ExchangeFieldCounts &counts, const QDateTime &created)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Declares the cc prefix once on the root so every namespaced element below is written with
    // it.
    w.writeNamespace(CxfNamespace, QStringLiteral("cc"));
    w.writeStartElement(CxfNamespace, QStringLiteral("CxF"));

    w.writeStartElement(CxfNamespace, QStringLiteral("FileInformation"));
    w.writeTextElement(CxfNamespace, QStringLiteral("Creator"), QStringLiteral("Tintor"));
    w.writeTextElement(CxfNamespace, QStringLiteral("CreationDate"), created.toString(Qt::ISODate));
    w.writeTextElement(CxfNamespace, QStringLiteral("Description"),
        QStringLiteral("References of job %1")
            .arg(job.name.isEmpty() ? QStringLiteral("(unnamed)") : job.name));
    w.writeEndElement();

    w.writeStartElement(CxfNamespace, QStringLiteral("Resources"));
    w.writeStartElement(CxfNamespace, QStringLiteral("ObjectCollection"));
    for (const ExchangedReference &r : JobReferences(job, counts)) {
        w.writeStartElement(CxfNamespace, QStringLiteral("Object"));
        w.writeAttribute(QStringLiteral("ObjectType"), QStringLiteral("Standard"));
        w.writeAttribute(QStringLiteral("Name"), r.name);
        // Id built from head and field, for example h2f5; the reader never looks at it, only at
        // Name.
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("h%1f%2").arg(r.head).arg(r.field));
        w.writeTextElement(CxfNamespace, QStringLiteral("CreationDate"), created.toString(Qt::ISODate));
        // An object without a spectrum gets no ColorValues at all, only its creation date and its
        // tags.
        if (r.hasSpectrum) {
            w.writeStartElement(CxfNamespace, QStringLiteral("ColorValues"));
            w.writeStartElement(CxfNamespace, QStringLiteral("ColorCIELab"));
            w.writeAttribute(QStringLiteral("ColorSpecification"), Specification);
            w.writeTextElement(CxfNamespace, QStringLiteral("L"), labText(r.lab.L));
            w.writeTextElement(CxfNamespace, QStringLiteral("A"), labText(r.lab.a));
            w.writeTextElement(CxfNamespace, QStringLiteral("B"), labText(r.lab.b));
            w.writeEndElement();
            w.writeStartElement(CxfNamespace, QStringLiteral("ReflectanceSpectrum"));
            w.writeAttribute(QStringLiteral("ColorSpecification"), Specification);
            // Fixed at 400 to match the WavelengthRange written below; the reader refuses any
            // other StartWL.
            w.writeAttribute(QStringLiteral("StartWL"), QStringLiteral("400"));
            QStringList values;
            for (double d : r.spectrum)
                values << reflectanceText(int(d));
            w.writeCharacters(values.join(QLatin1Char(' ')));
            // These two close ReflectanceSpectrum and then ColorValues.
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeStartElement(CxfNamespace, QStringLiteral("TagCollection"));
        w.writeEmptyElement(CxfNamespace, QStringLiteral("Tag"));
        w.writeAttribute(QStringLiteral("Name"), DensityTag);
        // Hundredths to density with two decimals: 145 is written as 1.45. The tag is written for
        // every object, also as 0.00 when only a spectrum was stored.
        w.writeAttribute(QStringLiteral("Value"), QString::number(r.density / 100.0, 'f', 2));
        if (!r.comment.isEmpty()) {
            w.writeEmptyElement(CxfNamespace, QStringLiteral("Tag"));
            w.writeAttribute(QStringLiteral("Name"), CommentTag);
            w.writeAttribute(QStringLiteral("Value"), r.comment);
        }
        // Closes TagCollection; the next line closes the Object.
        w.writeEndElement();
        w.writeEndElement();
    }
    // Closes ObjectCollection; Resources stays open for the colour specification.
    w.writeEndElement();

    w.writeStartElement(CxfNamespace, QStringLiteral("ColorSpecificationCollection"));
    w.writeStartElement(CxfNamespace, QStringLiteral("ColorSpecification"));
    w.writeAttribute(QStringLiteral("Id"), Specification);
    w.writeStartElement(CxfNamespace, QStringLiteral("TristimulusSpec"));
    w.writeTextElement(CxfNamespace, QStringLiteral("Illuminant"), QStringLiteral("D50"));
    w.writeTextElement(CxfNamespace, QStringLiteral("Observer"), QStringLiteral("2_Degree"));
    w.writeTextElement(CxfNamespace, QStringLiteral("Method"), QStringLiteral("E308"));
    w.writeEndElement();
    w.writeStartElement(CxfNamespace, QStringLiteral("MeasurementSpec"));
    w.writeTextElement(
        CxfNamespace, QStringLiteral("MeasurementType"), QStringLiteral("Spectrum_Reflectance"));
    // Start and increment together give 400, 410 ... nm, the same steps as the CSV header's
    // spectral columns.
    w.writeEmptyElement(CxfNamespace, QStringLiteral("WavelengthRange"));
    w.writeAttribute(QStringLiteral("StartWL"), QStringLiteral("400"));
    w.writeAttribute(QStringLiteral("Increment"), QStringLiteral("10"));
    // Closes MeasurementSpec, ColorSpecification and ColorSpecificationCollection, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement(); // Resources
    w.writeEndElement(); // CxF
    w.writeEndDocument();
    return out;
}

// Writes the same references as ReferencesCxf, taken from JobReferences; each row has the 7 fixed
// cells plus SpectralPoints spectral cells, as many as the header.
QByteArray ReferencesCsv(const JobRecipe &job, const ExchangeFieldCounts &counts)
{
    QStringList header { QStringLiteral("Head"), QStringLiteral("Field"), QStringLiteral("Name"),
        QStringLiteral("Density"), QStringLiteral("L"), QStringLiteral("a"), QStringLiteral("b") };
    for (int k = 0; k < SpectralPoints; ++k)
        header << QString::number(400 + 10 * k);
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const ExchangedReference &r : JobReferences(job, counts)) {
        // Only the name goes through csvCell; head, field and density are plain numbers without
        // commas or quotes.
        QStringList row { QString::number(r.head), QString::number(r.field), csvCell(r.name),
            QString::number(r.density / 100.0, 'f', 2) };
        if (r.hasSpectrum) {
            row << labText(r.lab.L) << labText(r.lab.a) << labText(r.lab.b);
            for (double d : r.spectrum)
                row << reflectanceText(int(d));
        } else {
            for (int k = 0; k < 3 + SpectralPoints; ++k)
                row << QString();
        }
        // CR LF ends every line, the last one too; the importer accepts CR LF, LF or CR.
        text += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    // No byte order mark is written; the importer strips one when present.
    return text.toUtf8();
}

// Parses the document into ReadObject records with a streaming reader, then hands them to
// applyObjects. Only each Object's Name and line, the StartWL and text of a ReflectanceSpectrum,
// and the Value of a Tag named Density are taken; Lab, the comment tag and everything else pass
// unread.
ExchangeResult ImportReferencesCxf(
    JobRecipe &job, const ExchangeFieldCounts &counts, const QByteArray &document)
{
    // Whitespace-only counts as empty, so a blank file gets this message rather than an XML error.
    if (document.trimmed().isEmpty())
        return fault(QStringLiteral("the file is empty"));
    // 1. Read the objects.
    std::vector<ReadObject> objects;
    QXmlStreamReader r(document);
    // The first start element decides whether the document is accepted; the declaration and
    // comments before it are not start elements and pass.
    bool root = false;
    // Points at the record pushed last; it is taken from back() right after each push_back, so
    // growth of the vector never leaves it stale. Spectra and tags before the first Object have no
    // owner and are dropped.
    ReadObject *current = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto name = r.name();
        if (!root) {
            if (name != QLatin1String("CxF") || r.namespaceUri() != CxfNamespace)
                return fault(QStringLiteral("the file is not a CxF3 document (its root is \"%1\")")
                                 .arg(r.qualifiedName()));
            root = true;
            continue;
        }
        // Only this start element is ignored, not its subtree: CxF3 elements nested inside a
        // foreign element are still read.
        if (r.namespaceUri() != CxfNamespace)
            continue;
        // Each Object starts a new record; a spectrum or Density tag then belongs to the most
        // recent Object, so a second spectrum in one object replaces the first.
        if (name == QLatin1String("Object")) {
            objects.push_back({});
            current = &objects.back();
            current->name = r.attributes().value(QLatin1String("Name")).toString();
            current->line = r.lineNumber();
        } else if (current && name == QLatin1String("ReflectanceSpectrum")) {
            current->hasSpectrum = true;
            current->startWl = r.attributes().value(QLatin1String("StartWL")).toString();
            // readElementText reads up to the element's end tag, so the loop continues after the
            // spectrum; child elements inside it put the reader into an error, reported below.
            current->spectrum = r.readElementText();
        } else if (current && name == QLatin1String("Tag")
            && r.attributes().value(QLatin1String("Name")) == DensityTag) {
            current->hasDensity = true;
            // Kept as text, possibly empty; applyObjects parses it, and an empty value fails there
            // as not a number.
            current->density = r.attributes().value(QLatin1String("Value")).toString();
        }
    }
    // Checked after the loop because atEnd also turns true on an error, including a document that
    // ends early.
    if (r.hasError())
        return fault(QStringLiteral("the file is not well-formed XML (line %1, column %2: %3)")
                         .arg(r.lineNumber())
                         .arg(r.columnNumber())
                         .arg(r.errorString()));
    // A valid CxF3 root without any Object is refused rather than reported as zero imports.
    if (objects.empty())
        return fault(QStringLiteral("the file holds no colour objects"));
    return applyObjects(job, counts, objects);
}

namespace
{

// Checks every object read from a file against the job, then applies them all, or none.
ExchangeResult applyObjects(
    JobRecipe &job, const ExchangeFieldCounts &counts, const std::vector<ReadObject> &objects)
{
    // One checked object: the field it goes to, its density in hundredths, whether it carries a
    // spectrum, and that spectrum in thousandths of density.
    struct Change {
        int head, field;
        int32_t density;
        bool spectral;
        std::array<int, SpectralPoints> thousandths;
    };
    // Filled while every object passes; the job is not touched until the loop has finished, so a
    // refusal at any object leaves the whole job unchanged.
    std::vector<Change> changes;
    // Names already seen; a CSV file with two lines for the same head and field fails here too,
    // since both lines get the same generated name.
    QHash<QString, bool> seen;
    // A head of one or two digits and a field of one to three, single spaces, nothing around; the
    // digit limits also keep toInt from overflowing. Unit 3 Field 12 gives head 3, field 12.
    static const QRegularExpression fieldName(QStringLiteral("^Unit ([0-9]{1,2}) Field ([0-9]{1,3})$"));
    for (const ReadObject &o : objects) {
        if (seen.contains(o.name))
            return fault(QStringLiteral("%1: the name appears twice in the file").arg(at(o)));
        seen.insert(o.name, true);
        const auto match = fieldName.match(o.name);
        const int h = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int f = match.hasMatch() ? match.captured(2).toInt() : 0;
        // Refuses a name that does not match, a head outside 1..HeadPositions, or a field past
        // that head's count; a head whose count is 0 accepts no field at all.
        if (h < 1 || h > HeadPositions || f < 1 || f > counts[size_t(h - 1)])
            return fault(QStringLiteral("%1: the job has no field of that name").arg(at(o)));
        // density starts at 0 and is set below, from the tag or from the spectrum, on every path
        // that reaches push_back.
        Change c { h, f, 0, o.hasSpectrum, {} };
        if (o.hasSpectrum) {
            // An absent StartWL, as from CSV, is taken as 400.
            if (!o.startWl.isEmpty() && o.startWl.trimmed() != QLatin1String("400"))
                return fault(
                    QStringLiteral("%1: the spectrum starts at %2 nm, not at 400 nm").arg(at(o), o.startWl));
            const QStringList values
                = o.spectrum.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            // Fewer values than SpectralPoints fail; more are accepted, and those past the first
            // SpectralPoints are ignored.
            if (values.size() < SpectralPoints)
                return fault(QStringLiteral("%1: the spectrum has %2 values, 31 are needed (400 to 700 nm)")
                                 .arg(at(o))
                                 .arg(values.size()));
            for (int k = 0; k < SpectralPoints; ++k) {
                bool ok = false;
                const double reflectance = values[k].toDouble(&ok);
                if (!ok || !std::isfinite(reflectance))
                    return fault(QStringLiteral("%1: the spectral value \"%2\" is not a number")
                                     .arg(at(o), values[k]));
                // Zero and negative reflectances have no logarithm; values up to 2 are allowed and
                // give negative densities, down to -301 thousandths.
                if (reflectance <= 0.0 || reflectance > 2.0)
                    return fault(QStringLiteral("%1: the reflectance %2 at %3 nm lies outside 0 to 2")
                                     .arg(at(o), values[k])
                                     .arg(400 + 10 * k));
                // Reflectance to thousandths of density: 0.5 gives -log10(0.5) = 0.30103, stored
                // as 301.
                c.thousandths[size_t(k)] = int(std::lround(-std::log10(reflectance) * 1000.0));
            }
        }
        if (o.hasDensity) {
            bool ok = false;
            const double density = o.density.trimmed().toDouble(&ok);
            if (!ok)
                return fault(QStringLiteral("%1: the density \"%2\" is not a number").arg(at(o), o.density));
            QString reason;
            // ReferenceHundredths decides which densities are taken and in what form, and supplies
            // the reason shown when it refuses one.
            const auto hundredths = ReferenceHundredths(density, &reason);
            if (!hundredths)
                return fault(QStringLiteral("%1: %2").arg(at(o), reason));
            c.density = *hundredths;
        } else if (!o.hasSpectrum) {
            return fault(QStringLiteral("%1: the object has neither a spectrum nor a density").arg(at(o)));
        }
        // Without a tag the density is derived from the imported spectrum, placed on the
        // wavelengths ColourSettings::Wavelength gives and read at the field's filter; a filter of
        // 0 is passed as 64.
        if (!o.hasDensity) {
            JobRecipe::SpectralReference s;
            for (int k = 0; k < SpectralPoints; ++k)
                s.addPoint(ColourSettings::Wavelength(k), c.thousandths[size_t(k)] / 1000.0);
            const int filter = job.field(h, f).filter;
            c.density = ReferenceDensityAt(s, filter == 0 ? 64 : filter);
        }
        changes.push_back(c);
    }

    // 3. Apply.
    for (const Change &c : changes) {
        JobRecipe::Field &field = job.field(c.head, c.field);
        // The reference is always set; the stored spectrum is replaced only when the object
        // carried one, so a density-only object keeps the spectrum the field already had.
        field.reference = c.density;
        if (c.spectral) {
            // Cleared first so the field holds only the new points afterwards.
            field.spectrum.clear();
            for (int k = 0; k < SpectralPoints; ++k)
                field.spectrum.addPoint(ColourSettings::Wavelength(k), c.thousandths[size_t(k)] / 1000.0);
        }
    }
    // fields counts the changes applied, which equals the objects read, since any refusal returns
    // earlier.
    return { true, QStringLiteral("%1 references imported").arg(changes.size()), int(changes.size()) };
}

// The cells of one CSV line (comma-separated, cells with commas or quotes in double quotes); false
// when a quoted cell does not end on its line.
bool csvCells(const QString &line, QStringList &cells)
{
    cells.clear();
    QString cell;
    bool quoted = false;
    // A quote opens quoting wherever it stands, also inside a cell: ab"c,d" gives the single cell
    // abc,d.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                cell += c;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                cell += line.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell is always added, so an empty line gives one empty cell and a trailing comma
    // gives a final empty cell.
    cells << cell;
    // Lines are split before this is called, so a quoted cell running past its line is reported as
    // unfinished.
    return !quoted;
}

} // namespace

ExchangeResult ImportReferencesCsv(
    JobRecipe &job, const ExchangeFieldCounts &counts, const QByteArray &document)
{
    // Invalid UTF-8 is converted without failing; the checks below judge the decoded text.
    QString text = QString::fromUtf8(document);
    // A leading byte order mark would otherwise stick to the first header cell and fail the Head
    // check.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.trimmed().isEmpty())
        return fault(QStringLiteral("the file is empty"));
    // CR LF, LF or CR each end a line; CR LF is tried first, so it is not taken as two line ends
    // with an empty line between.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    QStringList cells;
    csvCells(lines.first(), cells);
    static const QStringList Header { QStringLiteral("Head"), QStringLiteral("Field"), QStringLiteral("Name"),
        QStringLiteral("Density") };
    // Only the first four header cells are compared, trimmed and in any case, so the columns after
    // Density may be named or ordered anyhow.
    for (qsizetype c = 0; c < Header.size(); ++c)
        if (c >= cells.size() || cells[c].trimmed().compare(Header[c], Qt::CaseInsensitive) != 0)
            return fault(QStringLiteral("the file is not a reference table: its first line must begin "
                                        "with \"Head,Field,Name,Density\""));
    constexpr int FirstSpectral = 7; // after head, field, name, density, L, a, b
    std::vector<ReadObject> objects;
    for (qsizetype l = 1; l < lines.size(); ++l) {
        if (lines[l].trimmed().isEmpty())
            continue;
        const QString where = QStringLiteral("line %1").arg(l + 1);
        if (!csvCells(lines[l], cells))
            return fault(QStringLiteral("%1: a quoted cell does not end").arg(where));
        if (cells.size() < 4)
            return fault(QStringLiteral("%1: %2 cells, at least head, field, name and density are needed")
                             .arg(where)
                             .arg(cells.size()));
        // 7 + SpectralPoints is the width ReferencesCsv writes; shorter lines are fine, since
        // missing spectral cells count as empty.
        if (cells.size() > FirstSpectral + SpectralPoints)
            return fault(QStringLiteral("%1: %2 cells, at most %3 are read")
                             .arg(where)
                             .arg(cells.size())
                             .arg(FirstSpectral + SpectralPoints));
        // Head and field must be integers here; whether they name a field of the job is checked by
        // applyObjects through the generated name.
        bool headOk = false, fieldOk = false;
        const int h = cells[0].trimmed().toInt(&headOk);
        const int f = cells[1].trimmed().toInt(&fieldOk);
        if (!headOk || !fieldOk)
            return fault(QStringLiteral("%1: the head \"%2\" and field \"%3\" must be numbers")
                             .arg(where, cells[0], cells[1]));
        ReadObject o;
        // The name is rebuilt from the numbers, so head 1, field 2 becomes Unit 1 Field 2 whatever
        // the name cell holds, as long as that cell is empty or matches.
        o.name = ExchangeFieldName(h, f);
        o.line = l + 1;
        o.where = QStringLiteral("%1 (%2)").arg(where, o.name);
        const QString name = cells[2].trimmed();
        // Compared exactly after trimming, so the name in lower case is refused.
        if (!name.isEmpty() && name != o.name)
            return fault(QStringLiteral("%1: the name \"%2\" does not belong to head %3 field %4")
                             .arg(where, name)
                             .arg(h)
                             .arg(f));
        // Passed untrimmed; applyObjects trims it before parsing.
        o.density = cells[3];
        // A blank density cell means the density is derived from the spectrum.
        o.hasDensity = !cells[3].trimmed().isEmpty();
        QStringList spectrum;
        // Reads cells 7 onward and skips blank ones; cells 4 to 6, L, a and b, are never read.
        for (int k = 0; k < SpectralPoints; ++k) {
            const qsizetype c = FirstSpectral + k;
            const QString value = c < cells.size() ? cells[c].trimmed() : QString();
            if (!value.isEmpty())
                spectrum << value;
        }
        // No values means no spectrum; any count from 1 to SpectralPoints - 1 is refused, also
        // when blank cells sit between values.
        if (!spectrum.isEmpty() && spectrum.size() < SpectralPoints)
            return fault(QStringLiteral("%1: the spectrum has %2 values, 31 are needed (400 to 700 nm)")
                             .arg(o.where)
                             .arg(spectrum.size()));
        o.hasSpectrum = !spectrum.isEmpty();
        // Joined with spaces into the form the CxF3 reader keeps, for applyObjects to split again.
        o.spectrum = spectrum.join(QLatin1Char(' '));
        objects.push_back(o);
    }
    if (objects.empty())
        return fault(QStringLiteral("the file holds no references"));
    return applyObjects(job, counts, objects);
}

ExchangeResult ImportReferencesFile(JobRecipe &job, const ExchangeFieldCounts &counts, const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a directory is refused before anything is read.
    if (!info.exists() || !info.isFile())
        return fault(QStringLiteral("the file %1 does not exist").arg(path));
    // Checked first on the size the file system reports, then again on what is actually read.
    if (info.size() > MaxExchangeFileBytes)
        return fault(
            QStringLiteral("the file %1 is larger than 16 MiB (%2 bytes)").arg(path).arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fault(QStringLiteral("the file %1 cannot be read: %2").arg(path, file.errorString()));
    // Read no more than the limit, even if the file grew since it was measured.
    const QByteArray content = file.read(MaxExchangeFileBytes + 1);
    // Getting more than the limit from a read of limit + 1 bytes means the file holds more than
    // the limit.
    if (content.size() > MaxExchangeFileBytes)
        return fault(QStringLiteral("the file %1 is larger than 16 MiB").arg(path));
    // Any other extension, or none, goes to the CxF3 reader, whose root check refuses content that
    // is not CxF3.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return ImportReferencesCsv(job, counts, content);
    return ImportReferencesCxf(job, counts, content);
}

ExchangeResult ExportReferencesFile(
    const JobRecipe &job, const ExchangeFieldCounts &counts, const QString &path, const QDateTime &created)
{
    const bool csv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const QByteArray content = csv ? ReferencesCsv(job, counts) : ReferencesCxf(job, counts, created);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    // A short write counts as a failure just like an open or commit failure; the message takes the
    // file's errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return fault(QStringLiteral("the file %1 cannot be written: %2").arg(path, file.errorString()));
    // Counted with the same job and counts the writer used, so it equals the number of objects or
    // rows written.
    const int fields = int(JobReferences(job, counts).size());
    return { true, QStringLiteral("%1 references exported to %2").arg(fields).arg(path), fields };
}

} // namespace tintor
