/*
 * Feeds byte chunks to HeadLineAssembler and checks the lines it produces in a LineModel pane and
 * hands to a LineInput. The pane's last entry is the line still under assembly, and each earlier
 * entry must also have reached the line input in the same order. Parameterized cases cover line
 * ends, zero bytes, escapes and type letters. Further tests cover the 128-character cut, the gap
 * that ends a fragment, and the bounds under random input.
 */
#include "HeadLineAssembler.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using namespace tintor;

namespace
{

// The line input: keeps every complete line.
struct CollectedLines final : LineInput {
    // Converts each finished line with the pane's own conversion, so the two lists can be compared
    // entry for entry.
    void lineReceived(std::string_view line) override { lines.append(LineModel::toQString(line)); }
    QStringList lines;
};

// Feeds the reads to a fresh assembler and returns the pane, the line under assembly last.
QStringList assemble(const std::vector<QByteArray> &reads, uint32_t gap = 0)
{
    LineModel pane(2100);
    CollectedLines complete;
    HeadLineAssembler assembler(pane, complete);
    for (const QByteArray &read : reads)
        assembler.ProcessReceivedBytes(
            reinterpret_cast<const uint8_t *>(read.constData()), static_cast<size_t>(read.size()), gap);
    // The line input receives every complete line the pane shows, in order.
    QStringList shown = pane.lines();
    // The pane's last entry is still being assembled and has never been handed on, so it is left
    // out of the comparison.
    if (!shown.isEmpty())
        shown.removeLast();
    EXPECT_EQ(complete.lines, shown);
    return pane.lines();
}

struct AssemblyCase {
    const char *name;
    std::vector<QByteArray> reads;
    QStringList lines;
};

class LineAssembly : public ::testing::TestWithParam<AssemblyCase>
{
};

} // namespace

TEST_P(LineAssembly, ProducesTheLines)
{
    EXPECT_EQ(assemble(GetParam().reads), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(HeadLineAssembler, LineAssembly,
    ::testing::Values(AssemblyCase { "TwoCharacterLine", { QByteArray("T0\r\n") }, { "T0", "" } },
        AssemblyCase { "ZeroDroppedInTextLine", { QByteArray("TA\0B\r\n", 6) }, { "TAB", "" } },
        AssemblyCase { "ZeroEscapedInBinaryLine", { QByteArray("R\0x", 3) }, { "R[  0][120]" } },
        AssemblyCase { "LoneLineFeed", { QByteArray("S\nx") }, { "S[ 10]x" } },
        AssemblyCase { "LoneCarriageReturn", { QByteArray("Sa\rb") }, { "Sa[ 13]b" } },
        AssemblyCase {
            "CrLfAcrossReads", { QByteArray("Sabc\r"), QByteArray("\nSdef") }, { "Sabc", "Sdef" } },
        AssemblyCase {
            "CrAcrossReadsNotFollowedByLf", { QByteArray("Sab\r"), QByteArray("c") }, { "Sab[ 13]c" } },
        AssemblyCase { "TypeLettersStartLines", { QByteArray("xy\x01T1E\r\n") }, { "T1[ 69]", "" } },
        AssemblyCase { "TypeLettersKeptInServiceLines", { QByteArray("SYS: MKID:0 TEST\r\n") },
            { "SYS: MKID:0 TEST", "" } },
        AssemblyCase {
            "LineContinuesAcrossReads", { QByteArray("T0 1"), QByteArray("23\r\n") }, { "T0 123", "" } },
        AssemblyCase { "HighBytesKeptInTextLines", { QByteArray("M\xE9t\r\n") },
            { QString::fromLatin1("M\xE9t"), "" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HeadLineAssembler, CutsLinesAt128Characters)
{
    // 'S' can start a line, so the 300 bytes fill lines of 128, 128 and 44 characters.
    const QStringList lines = assemble({ QByteArray(300, 'S') });
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 128);
    EXPECT_EQ(lines[1].size(), 128);
    EXPECT_EQ(lines[2].size(), 44);
    // After a cut the new line starts empty, so bytes that cannot start a line are dropped.
    EXPECT_EQ(assemble({ "S" + QByteArray(299, 'x') }), (QStringList { "S" + QString(127, 'x'), "" }));
    // Escapes can carry a line past 128 characters; the cut comes before the next byte.
    const QStringList binary = assemble({ "R" + QByteArray(30, '\x01') });
    // Each 0x01 becomes five characters. After 25 escapes the line is 126 characters long, still
    // under 128, so a 26th is added, reaching 131, before the cut.
    EXPECT_EQ(binary[0].size(), 1 + 26 * 5);
}

TEST(HeadLineAssembler, GapOfTwoSecondsEndsTheFragment)
{
    LineModel pane(2100);
    CollectedLines complete;
    HeadLineAssembler assembler(pane, complete);
    const QByteArray first = "T0 12";
    const QByteArray second = "T1 34\r\n";
    assembler.ProcessReceivedBytes(reinterpret_cast<const uint8_t *>(first.constData()), first.size(), 0);
    assembler.ProcessReceivedBytes(
        reinterpret_cast<const uint8_t *>(second.constData()), second.size(), 2000);
    // The 'T' of the second read is escaped as "[ 84]" inside the first line, because 2000 ms does
    // not yet count as a gap.
    EXPECT_EQ(pane.lines(), (QStringList { "T0 12[ 84]1 34", "" })); // 2000 ms is not yet a gap
    assembler.ProcessReceivedBytes(reinterpret_cast<const uint8_t *>(first.constData()), first.size(), 100);
    assembler.ProcessReceivedBytes(
        reinterpret_cast<const uint8_t *>(second.constData()), second.size(), 2001);
    // At 2001 ms the pending "T0 12" ends as a fragment and is handed on, and "T1 34" starts a new
    // line.
    EXPECT_EQ(pane.lines(), (QStringList { "T0 12[ 84]1 34", "T0 12", "T1 34", "" }));
    EXPECT_EQ(complete.lines, (QStringList { "T0 12[ 84]1 34", "T0 12", "T1 34" }));
}

TEST(HeadLineAssembler, RandomBytesStayBounded)
{
    LineModel pane(2100);
    CollectedLines complete;
    HeadLineAssembler assembler(pane, complete);
    // A fixed seed makes the random input the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> chunk(1, 700);
    std::vector<uint8_t> buffer(700);
    for (int round = 0; round < 5000; ++round) {
        const int n = chunk(random);
        for (int i = 0; i < n; ++i) // favour the bytes with meaning
            buffer[static_cast<size_t>(i)]
                = static_cast<uint8_t>(i % 3 == 0 ? "\r\n\0TSRWEM"[byte(random) % 10] : byte(random));
        // Every 97th chunk arrives after a 3000 ms gap, so fragment endings are exercised as well.
        assembler.ProcessReceivedBytes(buffer.data(), static_cast<size_t>(n), round % 97 == 0 ? 3000 : 10);
        ASSERT_LE(pane.count(), 2006);
        // A line is cut before the next byte once it reaches 128 characters, so the longest is 127
        // characters plus one five-character escape, which makes 132.
        ASSERT_LE(pane.last().size(), 132u);
        for (const QString &line : complete.lines)
            ASSERT_LE(line.size(), 132);
        complete.lines.clear();
    }
}
