/*
 * Checks the stored assignment of head serials to positions and how HeadIdentification decides on
 * an identification line: confirm, reprogram, list as unknown or ignore. A Recorder listener
 * writes each callback as text, so the test can compare both the decision and the exact order of
 * the resulting actions. The file also checks how measurement codes become table file names.
 */
#include "HeadIdentification.h"

#include "MeasurementTableName.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Records each listener call as a line of text in call order. markVisible sets the answer that
// positionMarkVisible gives to the code under test.
struct Recorder : HeadIdentificationListener {
    QStringList events;
    bool markVisible = false;
    void headPresent(int p) override { events << QStringLiteral("present %1").arg(p); }
    void positionConfirmed(int p, const QString &hint) override
    {
        events << QStringLiteral("confirmed %1 [%2]").arg(p).arg(hint);
    }
    bool positionMarkVisible(int) const override { return markVisible; }
    void resetPositionMarks(int p) override { events << QStringLiteral("reset %1").arg(p); }
    void sendSetPosition(int p, int a, int s, int n) override
    {
        events << QStringLiteral("set-position %1 %2 %3 %4").arg(p).arg(a).arg(s).arg(n);
    }
    void serviceLine(const QString &line) override { events << line; }
    void wait(int ms) override { events << QStringLiteral("wait %1").arg(ms); }
    void unknownSerialsChanged(const QStringList &s) override
    {
        events << QStringLiteral("unknown ") + s.join(QLatin1Char(','));
    }
};

// "SYS: MKID:" p, then A in columns 21-26 and S in columns 32-37.
QString idLine(int position, int first, int serial)
{
    QString line = QStringLiteral("SYS: MKID:%1").arg(position);
    // Padding to 20 and then appending a six-wide number puts A in columns 21 to 26. Padding to 31
    // puts S in columns 32 to 37. For example, idLine(0, 8, 62) gives "SYS: MKID:0", nine spaces,
    // "     8", five spaces, "    62".
    line = line.leftJustified(20, QLatin1Char(' ')) + QStringLiteral("%1").arg(first, 6);
    line = line.leftJustified(31, QLatin1Char(' ')) + QStringLiteral("%1").arg(serial, 6);
    return line + QStringLiteral(" --> 261213_010203");
}

} // namespace

TEST(HeadAssignment, MissingFileReadsMinusOneAndSaveWritesAllKeys)
{
    test::TempHome home;
    const HeadAssignment none = HeadAssignment::LoadHeadAssignment();
    for (const QString &s : none.serial)
        EXPECT_EQ(s, QStringLiteral("-1"));

    HeadAssignment a;
    // " 62" carries a leading space, yet positionOf("62 ") below finds position 2, so the lookup
    // ignores the surrounding spaces.
    a.serial = { QStringLiteral("61"), QStringLiteral("-1"), QStringLiteral(" 62"), QStringLiteral("70") };
    ASSERT_TRUE(a.SaveHeadAssignment());
    QFile file(home.file(QStringLiteral("heads.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Settings]"));
    // The unassigned slot is still written, with the value -1.
    EXPECT_TRUE(text.contains("Head1=-1"));
    const HeadAssignment back = HeadAssignment::LoadHeadAssignment();
    EXPECT_EQ(back.serial[3], QStringLiteral("70"));
    EXPECT_EQ(back.positionOf(QStringLiteral("62 ")), 2);
    EXPECT_EQ(back.positionOf(QStringLiteral("99")), -1);
}

TEST(HeadIdentification, MisplacedHeadIsReprogrammedWithItsLogLine)
{
    Recorder out;
    HeadIdentification id(&out);
    HeadAssignment a;
    a.serial[2] = QStringLiteral("62");
    id.reset(a);
    // Serial 62 reports at position 0 but is assigned to position 2. The marks of position 0 are
    // reset, set-position is sent with position 0, A = 8, serial 62 and target 2, the log line is
    // added and a 150 ms wait follows.
    EXPECT_EQ(id.IdentifyHead(idLine(0, 8, 62)), HeadIdentification::Outcome::Reprogrammed);
    EXPECT_EQ(out.events,
        (QStringList { "present 0", "reset 0", "set-position 0 8 62 2",
            "* re-program head:62  from Head position 0 to new position:2", "wait 150" }));
    EXPECT_EQ(HeadIdentification::reprogramLine(QStringLiteral("62"), 3, 1),
        QStringLiteral("* re-program head:62  from Head position 3 to new position:1"));
    // A moved head is not confirmed at its old position, but its serial is remembered as seen.
    EXPECT_FALSE(id.confirmed(0));
    EXPECT_EQ(id.seenSerials(), QStringList { "62" });
    // a visible mark on the main screen is not reset
    out.events.clear();
    out.markVisible = true;
    id.IdentifyHead(idLine(0, 8, 62));
    EXPECT_FALSE(out.events.contains(QStringLiteral("reset 0")));
}

TEST(HeadIdentification, ExpectedHeadIsConfirmedUnknownHeadIsOnlyListed)
{
    Recorder out;
    HeadIdentification id(&out);
    id.reset(HeadAssignment {}); // heads.ini missing: every head unknown
    // An unknown serial is only listed: no set-position command is sent for it.
    EXPECT_EQ(id.IdentifyHead(idLine(1, 8, 77)), HeadIdentification::Outcome::Unknown);
    EXPECT_EQ(id.unknownSerials(), QStringList { "77" });
    EXPECT_FALSE(out.events.join(QLatin1Char('|')).contains(QLatin1String("set-position")));

    HeadAssignment a;
    a.serial[1] = QStringLiteral("77");
    id.reset(a);
    // Serial 78 is unknown after the reset, so it is listed, while 77 now matches position 1.
    id.IdentifyHead(idLine(3, 8, 78));
    out.events.clear();
    const QString line = idLine(1, 8, 77);
    EXPECT_EQ(id.IdentifyHead(line), HeadIdentification::Outcome::Confirmed);
    EXPECT_TRUE(id.confirmed(1));
    // The hint passed on confirmation is the identification line without its " --> " suffix.
    EXPECT_EQ(out.events[1],
        QStringLiteral("confirmed 1 [%1]").arg(line.left(line.indexOf(QLatin1String(" --> ")))));
    EXPECT_EQ(id.unknownSerials(), QStringList { "78" });

    // An empty tail, position 9, missing values and other SYS lines are all ignored.
    for (const char *bad : { "SYS: MKID:", "SYS: MKID:9   8  62", "SYS: MKID:0", "SYS: other" })
        EXPECT_EQ(id.IdentifyHead(QString::fromLatin1(bad)), HeadIdentification::Outcome::Ignored) << bad;
}

TEST(MeasurementTableName, Cleaning)
{
    struct Case {
        const char *code;
        const char *file;
    } cases[] = {
        { "261213_010203", "261213_010203.DB" },
        { "job 1/a", "job_1_a.DB" },
        { "Press.db", "Press.DB" },
        { "a.b.DB", "a_b.DB" },
        { "o'k;--", "o_k___.DB" },
        { "Grün", "Gr_n.DB" },
        { "", ".DB" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanMeasurementTableName(QString::fromUtf8(c.code)), QString::fromLatin1(c.file))
            << c.code;
}
