/*
 * Runs tintor-tool's "frame" command as a child process on head frame lines, given as an argument
 * or on standard input, and checks the JSON it prints. runTool gathers the exit code, standard
 * error and one parsed object per non-empty output line. The tests then compare the decoded
 * fields, the colour values and the error objects with expected numbers. One test feeds raw bytes
 * that are not valid UTF-8 to show that input lines and output objects stay one to one.
 */
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

// A full frame line with nine non-zero channel values. kFrame.left(98) plus an "x" gives a
// 99-character line whose final speed digit is replaced, which the second test relies on.
const QString kFrame = QStringLiteral(
    "T2  1234567  5  100  200  300  400  500  600  700  800  900    0    0    0    0    0    3  4321  25");
// All channels are zero. The tests expect this line to decode as head 1 and as white: visual
// density 0 and display colour 0xFFFFFF.
const QString kWhite = QStringLiteral(
    "T0       17  0    0    0    0    0    0    0    0    0    0    0    0    0    0    0    0     0  30");

// exitCode stays -1 when the tool did not start or did not exit normally, so neither case can pass
// as exit code 0.
struct ToolRun {
    int exitCode = -1;
    QList<QJsonObject> objects;
    QString errorOutput;
};

// The input is written and then the write channel is closed, so a tool reading standard input sees
// the end and finishes. With no input this is an empty write plus the close. waitForFinished uses
// Qt's default of 30 s.
ToolRun runTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(tintor::test::binFile(QStringLiteral("tintor-tool")), arguments);
    ToolRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errorOutput = QString::fromUtf8(process.readAllStandardError());
    // Each non-empty line must be one JSON document. On a parse error the failure is reported but
    // an empty object is still appended, so indexes into objects keep matching output lines.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        run.objects.append(document.object());
    }
    return run;
}

// A value that is not an array gives an empty list. An entry that is not an integer becomes 0,
// QJsonValue::toInt's default.
QList<int> integers(const QJsonValue &value)
{
    QList<int> list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toInt());
    return list;
}

} // namespace

TEST(TintorToolFrame, DecodesAFrameToJson)
{
    const ToolRun run = runTool({ QStringLiteral("frame"), kFrame });
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    ASSERT_EQ(run.objects.size(), 1);
    const QJsonObject o = run.objects.first();
    EXPECT_EQ(o[QStringLiteral("head")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("patch")].toInt(), 6);
    EXPECT_EQ(o[QStringLiteral("repeat")].toInt(), 1234567);
    EXPECT_EQ(integers(o[QStringLiteral("channels")]),
        (QList<int> { 100, 200, 300, 400, 500, 600, 700, 800, 900 }));
    EXPECT_EQ(o[QStringLiteral("speed")].toInt(), 25);
    EXPECT_EQ(o[QStringLiteral("ref")].toInt(), 4321);
    // The axis holds 31 integer wavelengths. From index 14 (535) to index 23 (625) it rises by 90,
    // so the steps are 10 nm.
    const QList<int> axis = integers(o[QStringLiteral("axis")]);
    ASSERT_EQ(axis.size(), 31);
    EXPECT_EQ(axis[14], 535);
    EXPECT_EQ(axis[23], 625);
    const QJsonArray curve = o[QStringLiteral("curve")].toArray();
    ASSERT_EQ(curve.size(), 31);
    EXPECT_DOUBLE_EQ(curve[14].toDouble(), 500.0); // the 535 nm channel
    EXPECT_DOUBLE_EQ(curve[30].toDouble(), 900.0); // 700 nm repeats 670 nm
    // Densities 787, 537 and 109 at 620, 550 and 440 nm: red 47, green 84, blue 225.
    EXPECT_EQ(o[QStringLiteral("display_colour")].toInteger(), 47 + 256 * 84 + 65536 * 225);
    EXPECT_EQ(o[QStringLiteral("lab")].toArray().size(), 3);
    EXPECT_GT(o[QStringLiteral("visual_density")].toInt(), 0);
}

TEST(TintorToolFrame, ReadsStandardInputAndReportsBadLines)
{
    // The input has four lines. A white frame ends in CRLF, then comes an empty CRLF line, then
    // "T0 garbage", then the 99-character line ending in "x". The empty line gives no object, so
    // three are expected. The garbage line is refused by its length, and the tool's message names
    // 99 characters. The last line has the right length but a bad speed field. Any refused line
    // makes the exit code 1.
    const QByteArray input = (kWhite + QStringLiteral("\r\n\r\n") + QStringLiteral("T0 garbage\n")
        + kFrame.left(98) + QStringLiteral("x\n"))
                                 .toLatin1();
    const ToolRun run = runTool({ QStringLiteral("frame") }, input);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.objects.size(), 3);

    const QJsonObject white = run.objects[0];
    EXPECT_EQ(white[QStringLiteral("head")].toInt(), 1);
    EXPECT_EQ(white[QStringLiteral("visual_density")].toInt(), 0);
    EXPECT_EQ(white[QStringLiteral("display_colour")].toInteger(), 0xFFFFFF);
    EXPECT_NEAR(white[QStringLiteral("lab")].toArray()[0].toDouble(), 101.4, 0.05);

    EXPECT_TRUE(run.objects[1][QStringLiteral("error")].toString().contains(QStringLiteral("99 characters")));
    EXPECT_TRUE(run.objects[2][QStringLiteral("error")].toString().contains(QStringLiteral("speed")));
}

// Line noise may hold any byte: a byte that would lead a UTF-8 sequence right before a line
// break, wherever it falls in the input, never joins two lines.
TEST(TintorToolFrame, EveryInputLineGivesOneOutputLine)
{
    for (const int at : { 16383, 16384, 32767 }) {
        SCOPED_TRACE(at);
        // The white line is followed by x's up to offset "at". No line break ends the x's, so 0xC3
        // closes that filler line and "\xE2\n" is a line of its own. That makes four lines: white,
        // filler plus 0xC3, 0xE2 alone, and the frame.
        QByteArray input = (kWhite + QStringLiteral("\n")).toLatin1();
        while (input.size() < at)
            input += "x";
        input.truncate(at);
        input += "\xC3\n\xE2\n";
        input += (kFrame + QStringLiteral("\n")).toLatin1();
        const ToolRun run = runTool({ QStringLiteral("frame") }, input);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.objects.size(), 4);
        EXPECT_EQ(run.objects[0][QStringLiteral("head")].toInt(), 1);
        EXPECT_TRUE(run.objects[1].contains(QStringLiteral("error")));
        EXPECT_TRUE(run.objects[2].contains(QStringLiteral("error")));
        // The bad line is echoed byte for byte as Latin-1, so 0xE2 comes back as the single
        // character U+00E2. It is not taken as the start of a UTF-8 sequence that swallows the
        // next line.
        EXPECT_EQ(run.objects[2][QStringLiteral("line")].toString(), QString(QChar(0xE2)));
        EXPECT_EQ(run.objects[3][QStringLiteral("head")].toInt(), 3);
    }
}

TEST(TintorToolFrame, UnknownCommandShowsUsage)
{
    const ToolRun run = runTool({ QStringLiteral("no-such-command") });
    // An unknown command ends with exit code 2, and the usage text on standard error names the
    // "frame" command.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("frame")));
}
