/*
 * Tests JobLoader, which fills a JobRecipe from a Job table row whose blocks are JobBlocks blobs.
 * rowFor builds such a row from a sample recipe. Each test then edits one column to reach one
 * branch: legacy strip columns, unknown strips, short or garbled blocks and out-of-range values.
 * There are three outcomes: the values are taken, a line is logged while loading goes on, or the
 * load is refused with a message number and loaded false. A head is filled from its own blocks
 * only when its strip number maps to a position in the strip table.
 */
#include "JobLoader.h"

#include "JobBlocks.h"
#include "JobColumns.h"
#include "JobTestSupport.h"
#include "StripTables.h"

#include <QSqlField>
#include <gtest/gtest.h>

using namespace tintor;
namespace C = tintor::JobColumns;

namespace
{

// Strip table of the tests: strips 5, 7 and 9 at positions 1, 2, 3.
StripTables testStrips()
{
    StripTables tables;
    for (const int n : { 5, 7, 9 }) {
        TStrip strip;
        strip.stripNo = static_cast<std::int16_t>(n);
        tables.addStrip(strip);
    }
    return tables;
}

JobRecipe sampleJob()
{
    JobRecipe job;
    // clearHeads comes before the loops, so every field below is set from h and f alone.
    job.clearHeads(0, 0);
    job.name = QStringLiteral("Job A");
    job.paperLength = 12345;
    job.cmyk = true;
    for (int h = 1; h <= 4; ++h)
        for (int f = 1; f <= 64; ++f) {
            JobRecipe::Field &fd = job.field(h, f);
            fd.colour = h * 100000 + f;
            fd.reference = (h * 7 + f) % 300;
            fd.filter = static_cast<uint8_t>((f + h) % 31);
            fd.prealarm = static_cast<uint8_t>(f);
            fd.alarm = static_cast<uint8_t>(f + 1);
            fd.comment = QStringLiteral("c%1.%2").arg(h).arg(f);
            fd.solidField = f % 4 == 0 ? f - 1 : f;
            // mode is 1 exactly where solidField points elsewhere, which is every fourth field.
            fd.mode = fd.solidField != f ? 1 : 0;
            // Only every fifth field gets a spectrum of 31 points from 400 to 700 in steps of 10,
            // so the blocks mix empty and full fields.
            if (f % 5 == 0)
                for (int j = 0; j < 31; ++j)
                    fd.spectrum.addPoint(400 + 10 * j, (h + f + j) / 1000.0);
        }
    for (int h = 1; h <= 4; ++h)
        for (int s = 0; s < 16; ++s)
            job.head(h).panelSlots[s] = static_cast<uint8_t>(s + h);
    return job;
}

// A Job row as the job end leaves it; heads 1 and 2 on strips 5 and 9.
QSqlRecord rowFor(const JobRecipe &job)
{
    QSqlRecord row;
    // Every column is a string field named by its index, so setValue below addresses columns by
    // JobColumns index alone.
    for (int c = 0; c < C::JobColumnCount; ++c)
        row.append(QSqlField(QStringLiteral("c%1").arg(c), QMetaType(QMetaType::QString)));
    row.setValue(C::Job, job.name);
    // Log -1 marks the current layout, where Stripenr1 and the next column hold the strips of
    // heads 1 and 2.
    row.setValue(C::Log, QStringLiteral("-1"));
    // Strips 5 and 9 map to positions 1 and 3 of testStrips; heads 3 and 4 get no strip column
    // value.
    row.setValue(C::Stripenr1, 5);
    row.setValue(C::Stripenr1 + 1, 9);
    row.setValue(C::Paperlength, job.paperLength);
    row.setValue(C::CMYK, 1);
    row.setValue(C::PrealarmStd, 4);
    row.setValue(C::AlarmStd, 8);
    row.setValue(C::Smooth, 5);
    // Blocks are written for all four heads, so the tests can show that the loader skips heads
    // without a strip.
    for (int h = 1; h <= 4; ++h) {
        row.setValue(C::Stripecolor1 + h - 1, JobBlocks::toBlob(JobBlocks::stripecolor(job, h)));
        row.setValue(C::Sysfield1 + h - 1, JobBlocks::toBlob(JobBlocks::sysfield(job, h)));
        row.setValue(C::Sysref1 + h - 1, JobBlocks::toBlob(JobBlocks::sysref(job, h)));
        row.setValue(C::Syspos1 + h - 1, JobBlocks::toBlob(JobBlocks::syspos(job, h)));
        row.setValue(C::SpecRef1 + h - 1, JobBlocks::toBlob(JobBlocks::specRef(job, h)));
        // Field count, timer and equal stripe differ by head, so a wrong head index shows in the
        // results.
        row.setValue(C::Fieldcount1 + h - 1, 10 + h);
        row.setValue(C::Timer1 + h - 1, 500 + h);
        row.setValue(C::EqualStripe1 + h - 1, h == 2 ? 1 : 0);
    }
    row.setValue(C::Prealarm, JobBlocks::toBlob(JobBlocks::prealarm(job)));
    row.setValue(C::Alarm, JobBlocks::toBlob(JobBlocks::alarm(job)));
    row.setValue(C::Comment, JobBlocks::toBlob(JobBlocks::comment(job)));
    row.setValue(C::FullField, JobBlocks::toBlob(JobBlocks::fullField(job)));
    return row;
}

JobLoader::Result load(const QSqlRecord &row, JobRecipe &job)
{
    const StripTables strips = testStrips();
    const StripTableNumbering numbering(strips);
    JobLoader l(numbering);
    l.defaultPrealarm = 3;
    l.defaultAlarm = 6;
    return l.load(row, job);
}

QByteArray firstLines(const QByteArray &blob, int n)
{
    // Keeps the first n lines and re-encodes them, which is what a cut-short block looks like.
    return JobBlocks::toBlob(JobBlocks::fromBlob(blob).mid(0, n));
}

} // namespace

TEST(JobLoader, LoadsEveryBlockOfTheHeadsWithStrips)
{
    const JobRecipe job = sampleJob();
    JobRecipe loaded;
    const JobLoader::Result r = load(rowFor(job), loaded);
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.logged.isEmpty());
    EXPECT_EQ(loaded.name, job.name);
    EXPECT_EQ(loaded.paperLength, 12345);
    EXPECT_TRUE(loaded.cmyk);
    EXPECT_EQ(loaded.prealarmStd, 4);
    EXPECT_EQ(loaded.alarmStd, 8);
    EXPECT_EQ(loaded.averaging, 5);
    // Strip 5 is position 1 and strip 9 is position 3; head 3 has neither and gets 0.
    EXPECT_EQ(loaded.head(1).strip, 1);
    EXPECT_EQ(loaded.head(2).strip, 3);
    EXPECT_EQ(loaded.head(3).strip, 0);
    EXPECT_EQ(loaded.head(2).equalStripe, 1);
    // Field count, timer and equal stripe load even for heads without a strip: Timer4 = 504
    // becomes cycleTime.
    EXPECT_EQ(loaded.head(3).fieldCount, 13);
    EXPECT_EQ(loaded.head(4).cycleTime, 504);
    for (int h = 1; h <= 2; ++h) {
        EXPECT_EQ(loaded.head(h).panelSlots, job.head(h).panelSlots);
        for (int f = 1; f <= 64; ++f) {
            const JobRecipe::Field &a = job.field(h, f);
            const JobRecipe::Field &b = loaded.field(h, f);
            EXPECT_EQ(b.colour, a.colour);
            EXPECT_EQ(b.reference, a.reference);
            EXPECT_EQ(b.filter, a.filter);
            SCOPED_TRACE(f);
            test::expectStoredSpectrum(a.spectrum, b.spectrum);
            for (int j = 0; j < a.spectrum.pointCount; ++j)
                EXPECT_DOUBLE_EQ(b.spectrum.reflectance[j], std::pow(10.0, -a.spectrum.density[j]));
        }
    }
    // the shared blocks cover every head; heads without strip keep cleared colours
    for (int f = 1; f <= 64; ++f) {
        EXPECT_EQ(loaded.field(4, f).prealarm, job.field(4, f).prealarm);
        EXPECT_EQ(loaded.field(4, f).alarm, job.field(4, f).alarm);
        EXPECT_EQ(loaded.field(4, f).comment, job.field(4, f).comment);
        EXPECT_EQ(loaded.field(4, f).solidField, job.field(4, f).solidField);
        EXPECT_EQ(loaded.field(4, f).mode, job.field(4, f).mode);
        // Head 3 has no strip, so its colours stay at the cleared -1 and its references at 0,
        // though its blocks are in the row.
        EXPECT_EQ(loaded.field(3, f).colour, -1);
        EXPECT_EQ(loaded.field(3, f).reference, 0);
    }
}

TEST(JobLoader, StatisticsLinesInStripecolorAreNotRead)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    QStringList colours = JobBlocks::stripecolor(job, 1);
    // Lines past the 64th are statistics lines written at job end, and the loader reads no further
    // than 64.
    colours.append(QStringLiteral("|3|22|"));
    colours.append(QStringLiteral("|1|5|2|...|"));
    colours[63] = QStringLiteral("|4|22|"); // a statistics line among the colours keeps -1
    row.setValue(C::Stripecolor1, JobBlocks::toBlob(colours));
    JobRecipe loaded;
    ASSERT_TRUE(load(row, loaded).loaded);
    EXPECT_EQ(loaded.field(1, 63).colour, job.field(1, 63).colour);
    EXPECT_EQ(loaded.field(1, 64).colour, -1);
}

TEST(JobLoader, LegacyLayoutReadsStripOneColumnLeft)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    // A Log value of 5 instead of the marker selects the legacy layout, with head 1's strip in Log
    // and head 2's in Stripenr1.
    row.setValue(C::Log, 5); // head 1's strip in the legacy layout
    row.setValue(C::Stripenr1, 7); // head 2's
    row.setValue(C::Stripenr1 + 1, QVariant());
    JobRecipe loaded;
    ASSERT_TRUE(load(row, loaded).loaded);
    EXPECT_EQ(loaded.head(1).strip, 1);
    EXPECT_EQ(loaded.head(2).strip, 2);
    EXPECT_EQ(loaded.head(3).strip, 0);

    // with the marker, head 2 reads Stripenr2
    row.setValue(C::Log, QStringLiteral("-1"));
    // 101 loads as CustomStrip instead of as a strip number to look up.
    row.setValue(C::Stripenr1 + 1, 101);
    ASSERT_TRUE(load(row, loaded).loaded);
    // Reusing loaded shows that the second load overwrites both heads' strips.
    EXPECT_EQ(loaded.head(1).strip, 2);
    EXPECT_EQ(loaded.head(2).strip, JobRecipe::CustomStrip);
}

TEST(JobLoader, UnknownStripLeavesHeadWithoutStripAndSkipsItsBlocks)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    // 42 is not in the strip table, so head 2 is treated as having no strip.
    row.setValue(C::Stripenr1 + 1, 42);
    row.setValue(C::SpecRef1 + 1, QByteArray("garbage")); // would be refused if read
    JobRecipe loaded;
    ASSERT_TRUE(load(row, loaded).loaded);
    EXPECT_EQ(loaded.head(2).strip, 0);
    // Head 2's panel slots, references and spectra stay at their cleared values, so its blocks
    // were not read at all.
    EXPECT_EQ(loaded.head(2).panelSlots[0], 0);
    EXPECT_EQ(loaded.field(2, 1).reference, 0);
    EXPECT_EQ(loaded.field(2, 5).spectrum.pointCount, 0);
}

TEST(JobLoader, SysfieldOfTenLinesIsLoggedAndLoadGoesOn)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    // Sysfield1 is cut to 10 of its 16 lines and Sysref2 to 60 of 64. Both are logged with their
    // line count, and loading goes on.
    row.setValue(C::Sysfield1, firstLines(JobBlocks::toBlob(JobBlocks::sysfield(job, 1)), 10));
    row.setValue(C::Sysref1 + 1, firstLines(JobBlocks::toBlob(JobBlocks::sysref(job, 2)), 60));
    JobRecipe loaded;
    const JobLoader::Result r = load(row, loaded);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.logged, (QStringList { "Error 4.1 Load Fields (10)", "Error 4.2 Load References (60)" }));
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(loaded.head(1).panelSlots[s], job.head(1).panelSlots[s]);
    for (int s = 10; s < 16; ++s)
        EXPECT_EQ(loaded.head(1).panelSlots[s], 0);
    EXPECT_EQ(loaded.field(2, 60).reference, job.field(2, 60).reference);
    EXPECT_EQ(loaded.field(2, 61).reference, 0);
    EXPECT_EQ(loaded.field(2, 5).spectrum.pointCount, 31); // loading went on past both
}

TEST(JobLoader, StoredReferencesOutsideTheDensityRangeAreLoggedAndNotTaken)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    QStringList refs = JobBlocks::sysref(job, 1);
    // 1250 and -5 are logged with their field number and value, and those fields keep 0, while 299
    // is taken.
    refs[0] = QStringLiteral("1250");
    refs[1] = QStringLiteral("-5");
    refs[2] = QStringLiteral("299");
    row.setValue(C::Sysref1, JobBlocks::toBlob(refs));
    JobRecipe loaded;
    const JobLoader::Result r = load(row, loaded);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.logged,
        (QStringList { "Error 4.2 Load References (1: 1250)", "Error 4.2 Load References (2: -5)" }));
    EXPECT_EQ(loaded.field(1, 1).reference, 0);
    EXPECT_EQ(loaded.field(1, 2).reference, 0);
    EXPECT_EQ(loaded.field(1, 3).reference, 299);
}

TEST(JobLoader, ShortOrGarbledBlocksAreRefusedWithTheirMessage)
{
    struct Case {
        int column;
        int keepLines; // -1: replace one line by text instead
        int message;
    } cases[] = {
        { C::Stripecolor1, 63, 231 },
        { C::Stripecolor1 + 1, -1, 231 },
        { C::Syspos1, 63, 232 },
        { C::Syspos1, -1, 232 },
        { C::Prealarm, 255, 233 },
        { C::Prealarm, -1, 233 },
        { C::Alarm, 100, 234 },
        { C::Alarm, -1, 234 },
        { C::Comment, 255, 235 },
        { C::FullField, 0, 236 },
        { C::FullField, -1, 236 },
        { C::SpecRef1 + 1, 3839, 237 },
        { C::SpecRef1, -1, 237 },
    };
    const JobRecipe job = sampleJob();
    for (const Case &c : cases) {
        QSqlRecord row = rowFor(job);
        const QByteArray blob = row.value(c.column).toByteArray();
        // Most cut lengths are one line short: 63 of 64, 255 of 256, 3839 of 3968.
        if (c.keepLines >= 0) {
            row.setValue(c.column, firstLines(blob, c.keepLines));
        } else {
            QStringList lines = JobBlocks::fromBlob(blob);
            // The line starts with digits and goes on with text, so it is refused only if the
            // whole line must parse.
            lines[1] = QStringLiteral("12;drop table Job");
            row.setValue(c.column, JobBlocks::toBlob(lines));
        }
        JobRecipe loaded;
        const JobLoader::Result r = load(row, loaded);
        EXPECT_FALSE(r.loaded) << c.column;
        EXPECT_EQ(r.message, c.message) << c.column << " " << c.keepLines;
    }
}

TEST(JobLoader, ShortSpecRefAboveMinimumFillsWhatIsThere)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    // 3900 of 3968 lines keep fields 1 to 62 complete (62 * 62 = 3844 lines), so field 60 keeps
    // all 31 points.
    row.setValue(C::SpecRef1, firstLines(row.value(C::SpecRef1).toByteArray(), 3900));
    JobRecipe loaded;
    ASSERT_TRUE(load(row, loaded).loaded);
    EXPECT_EQ(loaded.field(1, 60).spectrum.pointCount, 31);
    EXPECT_EQ(loaded.field(1, 60).spectrum.density[30], job.field(1, 60).spectrum.density[30]);
}

TEST(JobLoader, FilterCodesOutsideTheSpectralPointsAndBlackAreRefused)
{
    const struct {
        const char *code;
        bool loaded;
    } cases[] = { { "0", true }, { "30", true }, { "64", true }, { "31", false }, { "63", false },
        { "200", false } };
    const JobRecipe job = sampleJob();
    for (const auto &c : cases) {
        QSqlRecord row = rowFor(job);
        QStringList lines = JobBlocks::syspos(job, 2);
        lines[7] = QLatin1String(c.code);
        row.setValue(C::Syspos1 + 1, JobBlocks::toBlob(lines));
        JobRecipe loaded;
        const JobLoader::Result r = load(row, loaded);
        EXPECT_EQ(r.loaded, c.loaded) << c.code;
        if (c.loaded)
            EXPECT_EQ(loaded.field(2, 8).filter, QByteArray(c.code).toInt());
        else
            EXPECT_EQ(r.message, 232) << c.code;
    }
}

TEST(JobLoader, FieldCountAndEqualStripeOutOfRangeAreNotTaken)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    // 300 and -1 are not taken and leave field count 0, while 64 is taken. Equal stripe 5 is
    // dropped and 4 is taken. Two logged lines are expected for these.
    row.setValue(C::Fieldcount1, 300);
    row.setValue(C::Fieldcount1 + 1, -1);
    row.setValue(C::Fieldcount1 + 2, 64);
    row.setValue(C::EqualStripe1, 5);
    row.setValue(C::EqualStripe1 + 1, 4);
    JobRecipe loaded;
    const JobLoader::Result r = load(row, loaded);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(loaded.head(1).fieldCount, 0);
    EXPECT_EQ(loaded.head(2).fieldCount, 0);
    EXPECT_EQ(loaded.head(3).fieldCount, 64);
    EXPECT_EQ(loaded.head(1).equalStripe, 0);
    EXPECT_EQ(loaded.head(2).equalStripe, 4);
    EXPECT_EQ(r.logged.size(), 2);
}

TEST(JobLoader, SpectralReferenceOfZerosLoadsAsThirtyOnePointsOfZero)
{
    const JobRecipe job = sampleJob();
    QSqlRecord row = rowFor(job);
    QStringList zeros;
    // 3968 zeros fill one full spectral block, one zero per line.
    for (int i = 0; i < 3968; ++i)
        zeros << QStringLiteral("0");
    row.setValue(C::SpecRef1, JobBlocks::toBlob(zeros));
    JobRecipe loaded;
    ASSERT_TRUE(load(row, loaded).loaded);
    for (const int f : { 1, 33, 64 }) {
        const JobRecipe::SpectralReference &s = loaded.field(1, f).spectrum;
        ASSERT_EQ(s.pointCount, 31) << f;
        for (int j = 0; j < 31; ++j) {
            EXPECT_EQ(s.wavelength[j], 0);
            EXPECT_DOUBLE_EQ(s.density[j], 0.0);
            // Each field gets 31 points even though every wavelength is 0, and density 0 gives
            // reflectance 10^0 = 1.
            EXPECT_DOUBLE_EQ(s.reflectance[j], 1.0);
        }
    }
}
