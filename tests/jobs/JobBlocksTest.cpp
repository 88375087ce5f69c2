/*
 * Checks the text encoding of a job's stored blocks: lines joined with CR LF and read back, strict
 * integer parsing, the per-head and shared blocks built from one recipe, statistics groups, the
 * per-head scan position text and the paper length display. A helper fills every field of four
 * heads with values computed from the head and field numbers. Each expected line in the tests can
 * therefore be traced back to the field it came from.
 */
#include "JobBlocks.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

JobRecipe sampleJob()
{
    // clearHeads runs first, so the loops below overwrite every field and panel slot of heads 1 to
    // 4.
    JobRecipe job;
    job.clearHeads(10, 20);
    for (int h = 1; h <= 4; ++h) {
        for (int f = 1; f <= 64; ++f) {
            JobRecipe::Field &fd = job.field(h, f);
            // For head 2, field 5 this gives 2005 * 37, the value the layout test expects at index
            // 4 of that head's colour block.
            fd.colour = (h * 1000 + f) * 37;
            fd.reference = (h + f) % 300;
            // Field 31 gives 31 % 31 = 0, which is checked through syspos below.
            fd.filter = static_cast<uint8_t>(f % 31);
            fd.prealarm = static_cast<uint8_t>(f + h);
            fd.alarm = static_cast<uint8_t>(2 * f + h);
            fd.comment = QStringLiteral("head %1 field %2").arg(h).arg(f);
            // Every third field points to the field before it, so the full field block is not just
            // 1 to 64: field 3 gives 2.
            fd.solidField = f % 3 == 0 ? f - 1 : f;
        }
        for (int s = 0; s < 16; ++s)
            job.head(h).panelSlots[s] = static_cast<uint8_t>(s + h);
    }
    return job;
}

} // namespace

TEST(JobBlocks, EveryLineEndsWithCrLfAndReadsBack)
{
    const QStringList lines { QStringLiteral("1"), QString(), QStringLiteral("-7"),
        QStringLiteral("text ü") };
    const QByteArray blob = JobBlocks::toBlob(lines);
    // Every line, the empty one and the last one included, ends in CR LF.
    EXPECT_EQ(blob, QByteArray("1\r\n\r\n-7\r\ntext \xc3\xbc\r\n"));
    EXPECT_EQ(JobBlocks::fromBlob(blob), lines);
    // a block written elsewhere with bare LF, or without the final terminator, reads the same
    EXPECT_EQ(JobBlocks::fromBlob("1\n\n-7\ntext \xc3\xbc"), lines);
    // An empty blob gives no lines, not one empty line.
    EXPECT_TRUE(JobBlocks::fromBlob(QByteArray()).isEmpty());
}

// parseNumber takes only digits with an optional leading minus. A lone minus, a plus sign,
// surrounding spaces, a decimal point, a statistics line and a value past int range all give
// nullopt.
TEST(JobBlocks, NumbersAreDigitsWithOptionalMinus)
{
    struct Case {
        const char *text;
        std::optional<int> value;
    } cases[] = { { "0", 0 }, { "-1", -1 }, { "16777215", 16777215 }, { "", std::nullopt },
        { "-", std::nullopt }, { "+5", std::nullopt }, { " 5", std::nullopt }, { "5 ", std::nullopt },
        { "1.5", std::nullopt }, { "|1|2|", std::nullopt }, { "99999999999", std::nullopt } };
    for (const Case &c : cases)
        EXPECT_EQ(JobBlocks::parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(JobBlocks, BlockLayouts)
{
    JobRecipe job = sampleJob();
    job.field(2, 3).spectrum.addPoint(400, 1.2344);
    job.field(2, 3).spectrum.addPoint(410, 0.0005); // rounds half to even: 0
    job.field(2, 3).spectrum.addPoint(420, 0.0015); // 2

    EXPECT_EQ(JobBlocks::stripecolor(job, 2).size(), 64);
    EXPECT_EQ(JobBlocks::stripecolor(job, 2)[4], QString::number((2000 + 5) * 37));
    EXPECT_EQ(JobBlocks::sysfield(job, 3).size(), 16);
    EXPECT_EQ(JobBlocks::sysfield(job, 3)[0], QStringLiteral("3"));
    EXPECT_EQ(JobBlocks::sysref(job, 1).size(), 64);
    EXPECT_EQ(JobBlocks::syspos(job, 1)[30], QStringLiteral("0")); // field 31: 31 % 31

    const QStringList spec = JobBlocks::specRef(job, 2);
    // There are 64 fields, each with 31 wavelength and density pairs written as 62 lines: 64 * 62
    // = 3968.
    ASSERT_EQ(spec.size(), 3968);
    const int base = 62 * 2; // field 3
    // Densities are written in thousandths, so 1.2344 becomes 1234.
    EXPECT_EQ(spec.mid(base, 6), (QStringList { "400", "1234", "410", "0", "420", "2" }));
    EXPECT_EQ(spec[base + 6], QStringLiteral("0")); // missing points are zero pairs
    EXPECT_EQ(spec[0], QStringLiteral("0"));

    // shared blocks are head-major: line (h-1)*64 + f
    const QStringList pre = JobBlocks::prealarm(job);
    ASSERT_EQ(pre.size(), 256);
    // Head 3, field 10 is line (3-1)*64 + 10 - 1 = 137 and holds prealarm f + h = 13.
    EXPECT_EQ(pre[(3 - 1) * 64 + 10 - 1], QStringLiteral("13"));
    EXPECT_EQ(JobBlocks::alarm(job)[64], QStringLiteral("4"));
    EXPECT_EQ(JobBlocks::comment(job)[255], QStringLiteral("head 4 field 64"));
    // Head 1, field 3 is a third field, so its full field is 2.
    EXPECT_EQ(JobBlocks::fullField(job)[2], QStringLiteral("2"));
}

TEST(JobBlocks, CommentWithLineBreakStaysOneLine)
{
    JobRecipe job = sampleJob();
    job.field(1, 1).comment = QStringLiteral("two\r\nlines\nhere");
    const QStringList lines = JobBlocks::fromBlob(JobBlocks::toBlob(JobBlocks::comment(job)));
    ASSERT_EQ(lines.size(), 256);
    // Both CR LF and a bare LF turn into one space, so the block keeps exactly one line per field.
    EXPECT_EQ(lines[0], QStringLiteral("two lines here"));
}

TEST(JobBlocks, StatisticsGroupPerHead)
{
    std::vector<JobBlocks::StatisticsRow> rows(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 22; ++c)
            rows[r][c] = QStringLiteral("c%1").arg(c);
    rows[0][0] = QStringLiteral("1");
    rows[1][0] = QStringLiteral("2");
    rows[2][0] = QStringLiteral("1");

    // Column 0 of each row names its head. Head 1 has two rows, so its group is a header plus two
    // lines, each starting with the head and then joining columns 1 to 21 with bars.
    const QStringList head1 = JobBlocks::statisticsGroup(rows, 4, 1);
    ASSERT_EQ(head1.size(), 3);
    // The header's second number is 22, the column count of a row; its first is the value passed
    // in.
    EXPECT_EQ(head1[0], QStringLiteral("|4|22|"));
    EXPECT_EQ(head1[1],
        QStringLiteral("|1|c1|c2|c3|c4|c5|c6|c7|c8|c9|c10|c11|c12|c13|c14|c15|c16|c17|c18|c19|c20|c21|"));
    EXPECT_EQ(JobBlocks::statisticsGroup(rows, 4, 2).size(), 2);
    // A head with no rows gets no header either.
    EXPECT_TRUE(JobBlocks::statisticsGroup(rows, 4, 3).isEmpty());
}

TEST(JobBlocks, InfoAllRoundTrip)
{
    JobRecipe job;
    job.head(1).scanPosition = 3;
    job.head(2).scanPosition = 5;
    // The text has one entry per head between semicolons; heads 3 and 4 give their default 0.
    EXPECT_EQ(JobBlocks::infoAll(job), QStringLiteral(";3;5;0;0;"));

    JobRecipe loaded;
    JobBlocks::applyInfoAll(JobBlocks::infoAll(job), loaded);
    for (int h = 1; h <= 4; ++h)
        EXPECT_EQ(loaded.head(h).scanPosition, job.head(h).scanPosition);

    JobRecipe kept;
    kept.head(2).scanPosition = 42;
    // The entry x does not parse, so head 2 keeps its earlier 42 instead of being reset.
    JobBlocks::applyInfoAll(QStringLiteral(";3;x;0;0;"), kept);
    EXPECT_EQ(kept.head(1).scanPosition, 3);
    EXPECT_EQ(kept.head(2).scanPosition, 42);
    // a text cut short only fills the heads it reaches
    JobBlocks::applyInfoAll(QStringLiteral(";7;8"), kept);
    // The last entry, 8, has no closing semicolon and is not applied.
    EXPECT_EQ(kept.head(1).scanPosition, 7);
    EXPECT_EQ(kept.head(2).scanPosition, 42);
}

TEST(JobRecipe, PaperLengthShown)
{
    // With false, the last digit of 12345 is dropped. With true, the result has three decimals,
    // and a whole result such as the one for 2540 shows none.
    EXPECT_EQ(PaperLengthText(12345, false), QStringLiteral("1234"));
    EXPECT_EQ(PaperLengthText(12345, true), QStringLiteral("48.602"));
    EXPECT_EQ(PaperLengthText(2540, true), QStringLiteral("10"));
}
