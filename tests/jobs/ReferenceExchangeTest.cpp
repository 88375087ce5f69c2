/*
 * Exercises the export and import of field references in CxF3 XML and CSV form: round trips in
 * memory and through files, hand-written inputs from other tools, the exact exported structure,
 * and the refusal of bad input. Each import goes into a job built by JobWithStrips, which has the
 * same strips as the source but no references. Each refused import must leave every reference and
 * spectrum exactly as before, so a good entry that comes before the fault must not be applied
 * either. ExpectSameReferences is the shared check, comparing every head and slot.
 */
#include "ReferenceExchange.h"

#include "ColourSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// A fixed creation time passed to every export, so the written output does not depend on the
// clock.
const QDateTime Created(QDate(2026, 3, 14), QTime(9, 30));

// Two heads with strips: head 1 five fields, head 3 two fields.
JobRecipe JobWithStrips()
{
    JobRecipe job;
    job.name = QStringLiteral("Brochure");
    // Heads not set here have no strip; the "head without strip" cases rely on head 2 having no
    // fields.
    job.head(1).strip = JobRecipe::CustomStrip;
    job.head(1).fieldCount = 5;
    job.head(3).strip = 2;
    job.head(3).fieldCount = 2;
    return job;
}

void SetSpectrum(JobRecipe::Field &field, int base)
{
    field.spectrum.clear();
    // Each density is a whole number of thousandths from 0.001 to 2.600 and never 0, so the
    // thousandth comparison in ExpectSameReferences is exact. For example, base 2599 gives (2599 %
    // 2600 + 1) / 1000 = 2.6 at k 0, and (2696 % 2600 + 1) / 1000 = 0.097 at k 1.
    for (int k = 0; k < SpectralPoints; ++k)
        field.spectrum.addPoint(ColourSettings::Wavelength(k), ((base + 97 * k) % 2600 + 1) / 1000.0);
}

JobRecipe JobWithReferences()
{
    JobRecipe job = JobWithStrips();
    // Four fields get a reference here, and three of them also get a spectrum, so the round trips
    // expect 4 imported fields and the CxF export expects 3 spectra.
    job.field(1, 1).reference = 145;
    job.field(1, 1).filter = 23;
    SetSpectrum(job.field(1, 1), 1);
    job.field(1, 3).reference = 299; // reference without spectrum
    job.field(1, 3).comment = QStringLiteral("Pantone, \"warm\" red");
    job.field(1, 5).reference = 7;
    SetSpectrum(job.field(1, 5), 1234);
    job.field(3, 2).reference = 100;
    job.field(3, 2).filter = 64;
    SetSpectrum(job.field(3, 2), 2599);
    return job;
}

// Walks every head and slot, not just the ones with references, so an import that writes to an
// unexpected field is caught too. Wavelengths and point counts must match exactly. Densities are
// compared after rounding to thousandths, so a difference below half a thousandth from the text
// form passes.
void ExpectSameReferences(const JobRecipe &a, const JobRecipe &b)
{
    for (int h = 1; h <= HeadPositions; ++h)
        for (int f = 1; f <= PatchSlots; ++f) {
            SCOPED_TRACE(ExchangeFieldName(h, f).toStdString());
            const auto &x = a.field(h, f);
            const auto &y = b.field(h, f);
            EXPECT_EQ(x.reference, y.reference);
            // This is a fatal check, so that the loop below never indexes past the shorter
            // spectrum.
            ASSERT_EQ(x.spectrum.pointCount, y.spectrum.pointCount);
            for (int k = 0; k < x.spectrum.pointCount; ++k) {
                EXPECT_EQ(x.spectrum.wavelength[size_t(k)], y.spectrum.wavelength[size_t(k)]);
                EXPECT_EQ(std::lround(x.spectrum.density[size_t(k)] * 1000),
                    std::lround(y.spectrum.density[size_t(k)] * 1000));
            }
        }
}

} // namespace

TEST(ReferenceExchange, CxfRoundTripGivesTheStoredReferencesToTheLastDigit)
{
    const JobRecipe source = JobWithReferences();
    // The target job has the same strips but no references, so every reference it ends up with has
    // come through the CxF text.
    const QByteArray cxf = ReferencesCxf(source, JobFieldCounts(source), Created);
    JobRecipe fresh = JobWithStrips();
    const ExchangeResult result = ImportReferencesCxf(fresh, JobFieldCounts(fresh), cxf);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.fields, 4);
    ExpectSameReferences(source, fresh);
}

TEST(ReferenceExchange, RoundTripThroughFilesKeepsTheReferences)
{
    QTemporaryDir dir;
    // The format follows the file name; the upper-case name must round trip as well.
    for (const char *name : { "refs.cxf", "refs.csv", "REFS.CSV" }) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        const JobRecipe source = JobWithReferences();
        ASSERT_TRUE(ExportReferencesFile(source, JobFieldCounts(source), path, Created).ok);
        JobRecipe fresh = JobWithStrips();
        const ExchangeResult result = ImportReferencesFile(fresh, JobFieldCounts(fresh), path);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(result.fields, 4);
        ExpectSameReferences(source, fresh);
    }
}

// A table written by hand or by a spreadsheet: a density alone, an empty or quoted name, a byte
// order mark, blank lines, LF line ends.
TEST(ReferenceExchange, ReadsAHandWrittenCsvTable)
{
    QByteArray spectrum;
    for (int k = 0; k < SpectralPoints; ++k)
        spectrum += ",0.1";
    // The rows cover four cases. A row with only four cells gives a density with no Lab and no
    // spectrum. The blank line is skipped. A quoted name is accepted. The last row has no density,
    // but it has Lab and 31 reflectances of 0.1, so its density must come from the spectrum.
    const QByteArray table = "\xEF\xBB\xBFhead,field,name,density,L,a,b\n"
                             "1,2,,1.25\n"
                             "\n"
                             "3,1,\"Unit 3 Field 1\",0.80,,,\n"
                             "1,4,Unit 1 Field 4,,50,0,0"
        + spectrum + "\n";
    JobRecipe job = JobWithStrips();
    // Filter 23 picks the spectral point whose reflectance gives the density: -log10(0.1) = 1.00,
    // which is 100 hundredths.
    job.field(1, 4).filter = 23;
    const ExchangeResult result = ImportReferencesCsv(job, JobFieldCounts(job), table);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.fields, 3);
    EXPECT_EQ(job.field(1, 2).reference, 125);
    // A row with a density alone leaves the field without a spectrum.
    EXPECT_EQ(job.field(1, 2).spectrum.pointCount, 0);
    EXPECT_EQ(job.field(3, 1).reference, 80);
    EXPECT_EQ(job.field(1, 4).reference, 100) << "the density of reflectance 0.1";
    EXPECT_EQ(job.field(1, 4).spectrum.pointCount, SpectralPoints);
}

TEST(ReferenceExchange, BadCsvTablesSayWhatIsWrongAndChangeNothing)
{
    // zeroAt400 has 31 values like spectrum, but its first point, 400 nm, is 0, a reflectance that
    // has no density.
    QByteArray spectrum, zeroAt400 = ",0";
    for (int k = 0; k < SpectralPoints; ++k)
        spectrum += ",0.5";
    for (int k = 1; k < SpectralPoints; ++k)
        zeroAt400 += ",0.5";
    const QByteArray header = "Head,Field,Name,Density,L,a,b\r\n";
    // Every faulty table puts this good row first, so the refusal must cover the whole table and
    // not only the bad row.
    const QByteArray good = "1,1,Unit 1 Field 1,1.00\r\n"; // before each fault: not applied either
    const struct {
        const char *what;
        QByteArray table;
        const char *message;
    } cases[] = {
        { "empty", "", "empty" },
        { "no rows", header, "no references" },
        { "other header", "Unit,Patch,Density\r\n1,1,1.0\r\n",
            "must begin with \"Head,Field,Name,Density\"" },
        { "CxF3 instead", "<?xml version=\"1.0\"?><cc:CxF/>", "not a reference table" },
        { "three cells", header + good + "1,2,x\r\n", "line 3: 3 cells" },
        { "too many cells", header + good + "1,2,,1.0,,," + spectrum + ",0.5\r\n", "39 cells" },
        { "head text", header + good + "A,2,,1.0\r\n", "\"A\" and field \"2\" must be numbers" },
        { "field beyond the strip", header + good + "1,6,,1.0\r\n",
            "line 3 (Unit 1 Field 6): the job has no field" },
        { "head without strip", header + good + "2,1,,1.0\r\n", "has no field" },
        { "name of another field", header + good + "1,2,Unit 1 Field 3,1.0\r\n",
            "does not belong to head 1 field 2" },
        { "twice", header + good + good, "twice" },
        { "density 3.00", header + good + "1,2,,3.00\r\n", "outside 0.00 to 2.99" },
        { "decimal comma", header + good + "1,2,,\"1,5\"\r\n", "\"1,5\" is not a number" },
        { "short spectrum", header + good + "1,2,,,,,,0.5,0.5\r\n", "has 2 values" },
        { "reflectance zero", header + good + "1,2,,,,," + zeroAt400 + "\r\n", "at 400 nm" },
        { "nothing", header + good + "1,2,,\r\n", "neither a spectrum nor a density" },
        { "open quote", header + good + "1,2,\"Unit 1 Field 2,1.0\r\n",
            "line 3: a quoted cell does not end" },
    };
    // Each case starts from a copy of the same filled job. It must fail, its message must contain
    // the expected words, and every reference must be left untouched.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const JobRecipe before = JobWithReferences();
        JobRecipe job = before;
        const ExchangeResult result = ImportReferencesCsv(job, JobFieldCounts(job), c.table);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << result.message.toStdString();
        ExpectSameReferences(before, job);
    }
}

// Follows the element path with a stack of names, checking that every element is in the CxF3 core
// namespace with the cc prefix, and records every path seen for the required-element check at the
// end.
TEST(ReferenceExchange, ExportFollowsTheCxf3Structure)
{
    const JobRecipe job = JobWithReferences();
    QXmlStreamReader r(ReferencesCxf(job, JobFieldCounts(job), Created));
    QStringList path;
    QStringList seen;
    QStringList names;
    QString specificationId;
    int spectra = 0;
    while (!r.atEnd()) {
        r.readNext();
        // An end element pops its name before the start element check below, so the path always
        // matches the current depth.
        if (r.isEndElement())
            path.removeLast();
        if (!r.isStartElement())
            continue;
        EXPECT_EQ(r.namespaceUri().toString(), QStringLiteral("http://colorexchangeformat.com/CxF3-core"))
            << r.name().toString().toStdString();
        EXPECT_EQ(r.prefix().toString(), QStringLiteral("cc"));
        path << r.name().toString();
        const QString where = path.join(QLatin1Char('/'));
        seen << where;
        const auto attributes = r.attributes();
        if (where == QLatin1String("CxF/Resources/ObjectCollection/Object")) {
            EXPECT_EQ(attributes.value(QLatin1String("ObjectType")), QLatin1String("Standard"));
            EXPECT_FALSE(attributes.value(QLatin1String("Id")).isEmpty());
            names << attributes.value(QLatin1String("Name")).toString();
        }
        if (where.endsWith(QLatin1String("ColorValues/ColorCIELab"))) {
            EXPECT_EQ(attributes.value(QLatin1String("ColorSpecification")), QLatin1String("CS_D50_2"));
        }
        if (where.endsWith(QLatin1String("ColorValues/ReflectanceSpectrum"))) {
            EXPECT_EQ(attributes.value(QLatin1String("StartWL")), QLatin1String("400"));
            EXPECT_EQ(attributes.value(QLatin1String("ColorSpecification")), QLatin1String("CS_D50_2"));
            // readElementText reads through the matching end element, so the loop never sees that
            // end tag; the path is popped here by hand instead.
            EXPECT_EQ(r.readElementText().split(QLatin1Char(' ')).size(), 31);
            path.removeLast();
            ++spectra;
        }
        if (where == QLatin1String("CxF/Resources/ColorSpecificationCollection/ColorSpecification"))
            specificationId = attributes.value(QLatin1String("Id")).toString();
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    // Only fields with a reference become objects, in head then field order; field 1 3 has no
    // spectrum, so there are three spectra for four objects.
    EXPECT_EQ(
        names, (QStringList { "Unit 1 Field 1", "Unit 1 Field 3", "Unit 1 Field 5", "Unit 3 Field 2" }));
    EXPECT_EQ(spectra, 3);
    EXPECT_EQ(specificationId, QStringLiteral("CS_D50_2"));
    for (const char *required :
        { "CxF/FileInformation/Creator", "CxF/FileInformation/CreationDate",
            "CxF/Resources/ObjectCollection/Object/ColorValues/ColorCIELab/L",
            "CxF/Resources/ObjectCollection/Object/ColorValues/ColorCIELab/A",
            "CxF/Resources/ObjectCollection/Object/ColorValues/ColorCIELab/B",
            "CxF/Resources/ColorSpecificationCollection/ColorSpecification/TristimulusSpec/Illuminant",
            "CxF/Resources/ColorSpecificationCollection/ColorSpecification/TristimulusSpec/Observer",
            "CxF/Resources/ColorSpecificationCollection/ColorSpecification/MeasurementSpec/WavelengthRange" })
        EXPECT_TRUE(seen.contains(QString::fromLatin1(required))) << required;
}

// A small file as another colour tool writes it after ISO 17972-1: a different prefix, a file
// header, an object without density tag (the density then comes from the spectrum at the filter)
// and one with density tag but no spectrum.
TEST(ReferenceExchange, ReadsAHandWrittenCxf3File)
{
    // Uses the cxf prefix rather than cc, and the spectrum has 0.05 at point 14, 0.1 at point 23
    // and 1 at point 30.
    const QByteArray example = R"(<?xml version="1.0" encoding="UTF-8"?>
<cxf:CxF xmlns:cxf="http://colorexchangeformat.com/CxF3-core">
  <cxf:FileInformation>
    <cxf:Creator>Colour lab</cxf:Creator>
    <cxf:CreationDate>2025-05-02T10:00:00</cxf:CreationDate>
  </cxf:FileInformation>
  <cxf:Resources>
    <cxf:ObjectCollection>
      <cxf:Object ObjectType="Standard" Name="Unit 1 Field 2" Id="a1">
        <cxf:ColorValues>
          <cxf:ColorCIELab ColorSpecification="m0"><cxf:L>48.1</cxf:L><cxf:A>74.0</cxf:A><cxf:B>-3.2</cxf:B></cxf:ColorCIELab>
          <cxf:ReflectanceSpectrum ColorSpecification="m0" StartWL="400">
            0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5
            0.5 0.5 0.5 0.5 0.05 0.5 0.5 0.5 0.5 0.5
            0.5 0.5 0.5 0.1 0.5 0.5 0.5 0.5 0.5 0.5 1
          </cxf:ReflectanceSpectrum>
        </cxf:ColorValues>
      </cxf:Object>
      <cxf:Object ObjectType="Standard" Name="Unit 3 Field 1" Id="a2">
        <cxf:TagCollection><cxf:Tag Name="Density" Value="1.72"/></cxf:TagCollection>
      </cxf:Object>
    </cxf:ObjectCollection>
    <cxf:ColorSpecificationCollection>
      <cxf:ColorSpecification Id="m0">
        <cxf:TristimulusSpec><cxf:Illuminant>D50</cxf:Illuminant><cxf:Observer>2_Degree</cxf:Observer></cxf:TristimulusSpec>
      </cxf:ColorSpecification>
    </cxf:ColorSpecificationCollection>
  </cxf:Resources>
</cxf:CxF>
)";
    JobRecipe job = JobWithStrips();
    job.field(1, 2).filter = 14; // magenta: point 14, reflectance 0.05
    ASSERT_TRUE(ImportReferencesCxf(job, JobFieldCounts(job), example).ok);
    // -log10(0.05) = 1.301, which is 130 hundredths, taken from point 14 because the field's
    // filter is 14.
    EXPECT_EQ(job.field(1, 2).reference, 130);
    EXPECT_EQ(job.field(1, 2).spectrum.pointCount, 31);
    EXPECT_EQ(job.field(1, 2).spectrum.wavelength[14], 535);
    // Spectra are kept as densities: reflectance 0.1 gives 1.000, and reflectance 1 at the last
    // point gives 0.
    EXPECT_EQ(std::lround(job.field(1, 2).spectrum.density[23] * 1000), 1000);
    EXPECT_EQ(std::lround(job.field(1, 2).spectrum.density[30] * 1000), 0);
    // The Density tag 1.72 is used directly when there is no spectrum, and the field is left
    // without spectral points.
    EXPECT_EQ(job.field(3, 1).reference, 172);
    EXPECT_EQ(job.field(3, 1).spectrum.pointCount, 0);
}

TEST(ReferenceExchange, CsvHasOneRowPerFieldWithDensityLabAndSpectrum)
{
    const JobRecipe job = JobWithReferences();
    const QStringList lines
        = QString::fromUtf8(ReferencesCsv(job, JobFieldCounts(job))).split(QStringLiteral("\r\n"));
    // Rows end in CR LF, so splitting leaves an empty last string after the four field rows.
    ASSERT_EQ(lines.size(), 6); // header, four fields, empty after the last CR LF
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Head,Field,Name,Density,L,a,b,400,410,")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",690,700")));
    const QStringList first = lines[1].split(QLatin1Char(','));
    // Seven leading cells (head, field, name, density, L, a, b), then one reflectance for each of
    // the 31 wavelengths from 400 to 700 nm.
    ASSERT_EQ(first.size(), 7 + 31);
    EXPECT_EQ(first.mid(0, 4), (QStringList { "1", "1", "Unit 1 Field 1", "1.45" }));
    // The L cell must equal the Lab computed from the first exported reference's spectrum, written
    // with two decimals.
    const Lab lab = CurveToLab(JobReferences(job, JobFieldCounts(job)).front().spectrum);
    EXPECT_EQ(first[4], QString::number(lab.L, 'f', 2));
    // A field with a reference but no spectrum has its density written but its L cell left empty.
    EXPECT_EQ(
        lines[2].split(QLatin1Char(',')).mid(0, 5), (QStringList { "1", "3", "Unit 1 Field 3", "2.99", "" }));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("3,2,Unit 3 Field 2,1.00,")));
}

namespace
{

struct BadImport {
    const char *what;
    QByteArray document;
    const char *message; // part of the message
};

void PrintTo(const BadImport &c, std::ostream *os)
{
    *os << c.what;
}

// The wrapper has no FileInformation and no ColorSpecificationCollection, so the bad cases fail on
// their objects alone.
QByteArray Document(const QByteArray &objects)
{
    return "<?xml version=\"1.0\"?><cc:CxF "
           "xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:Resources>"
           "<cc:ObjectCollection>"
        + objects + "</cc:ObjectCollection></cc:Resources></cc:CxF>";
}

// A null density leaves out the Density tag, and an empty spectrum leaves out ColorValues; passing
// both gives an object with nothing to import.
QByteArray Object(const char *name, const char *density, const QByteArray &spectrum = {})
{
    QByteArray o = QByteArray("<cc:Object ObjectType=\"Standard\" Id=\"x\" Name=\"") + name + "\">";
    if (!spectrum.isEmpty())
        o += "<cc:ColorValues><cc:ReflectanceSpectrum StartWL=\"400\">" + spectrum
            + "</cc:ReflectanceSpectrum></cc:ColorValues>";
    if (density)
        o += QByteArray("<cc:TagCollection><cc:Tag Name=\"Density\" Value=\"") + density
            + "\"/></cc:TagCollection>";
    return o + "</cc:Object>";
}

// Gives count values of 0.5, except point 14 (540 nm), which takes at14, so a single bad value can
// be placed at a known wavelength.
QByteArray Spectrum(const char *at14 = "0.5", int count = 31)
{
    QByteArrayList values;
    for (int k = 0; k < count; ++k)
        values << (k == 14 ? QByteArray(at14) : QByteArray("0.5"));
    return values.join(' ');
}

class BadImports : public ::testing::TestWithParam<BadImport>
{
};

} // namespace

TEST_P(BadImports, SayWhatIsWrongAndChangeNothing)
{
    const BadImport &c = GetParam();
    const JobRecipe before = JobWithReferences();
    JobRecipe job = before;
    // A good object first: it must not be applied either.
    const ExchangeResult result = ImportReferencesCxf(job, JobFieldCounts(job), c.document);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << result.message.toStdString();
    ExpectSameReferences(before, job);
}

// Several cases put a good object before the faulty one, and the import must still change nothing.
// The malformed case cuts the last five bytes off the closing root tag.
INSTANTIATE_TEST_SUITE_P(Cases, BadImports,
    ::testing::Values(
        BadImport { "malformed", Document(Object("Unit 1 Field 1", "1.00")).chopped(5), "not well-formed" },
        BadImport { "not xml", "density 1.5", "not well-formed" }, BadImport { "empty", "", "empty" },
        BadImport { "other root", "<CxF/>", "not a CxF3 document" },
        BadImport { "no objects", Document(""), "no colour objects" },
        BadImport { "field beyond the strip",
            Document(Object("Unit 1 Field 1", "1.00") + Object("Unit 1 Field 6", "1.00")),
            "\"Unit 1 Field 6\"" },
        BadImport { "head without strip",
            Document(Object("Unit 1 Field 1", "1.00") + Object("Unit 2 Field 1", "1.00")),
            "has no field of that name" },
        BadImport { "head 5", Document(Object("Unit 5 Field 1", "1.00")), "has no field" },
        BadImport { "other name", Document(Object("Cyan 100%", "1.00")), "has no field" },
        BadImport {
            "twice", Document(Object("Unit 1 Field 1", "1.00") + Object("Unit 1 Field 1", "1.10")), "twice" },
        BadImport { "density text", Document(Object("Unit 1 Field 1", "1,5")), "\"1,5\" is not a number" },
        BadImport { "density 3.00",
            Document(Object("Unit 1 Field 1", "1.00") + Object("Unit 1 Field 2", "3.00")),
            "outside 0.00 to 2.99" },
        BadImport { "density negative", Document(Object("Unit 1 Field 1", "-0.2")), "outside 0.00 to 2.99" },
        BadImport { "spectral text", Document(Object("Unit 1 Field 1", nullptr, Spectrum("abc"))),
            "\"abc\" is not a number" },
        BadImport {
            "reflectance zero", Document(Object("Unit 1 Field 1", nullptr, Spectrum("0"))), "at 540 nm" },
        BadImport { "short spectrum", Document(Object("Unit 1 Field 1", nullptr, Spectrum("0.5", 30))),
            "has 30 values" },
        BadImport {
            "nothing", Document(Object("Unit 1 Field 1", nullptr)), "neither a spectrum nor a density" }));

TEST(ReferenceExchange, FilesOver16MiBAreRefusedBeforeReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.cxf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit is enough to be refused on size alone.
    ASSERT_TRUE(file.resize(MaxExchangeFileBytes + 1)); // sparse: nothing to read but its size
    file.close();
    JobRecipe job = JobWithReferences();
    const ExchangeResult result = ImportReferencesFile(job, JobFieldCounts(job), path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("larger than 16 MiB")))
        << result.message.toStdString();
    // A path that does not exist must fail too, rather than import nothing successfully.
    EXPECT_FALSE(ImportReferencesFile(job, JobFieldCounts(job), dir.filePath(QStringLiteral("none.cxf"))).ok);
}
