/*
 * Checks HeadArming, which turns the StripTables' strip and trigger definitions into ArmFields and
 * head commands. The pure functions pick a strip's trigger by field index. They decide that every
 * trigger except the last suppresses the stop, count triggers across empty fields and build the
 * full-width fields. ArmingFixture puts the sample tables into a model inside a test protocol
 * stack. That lets ArmHead be checked by the bytes its port receives, and frame processing by the
 * rows written to a SQLite measurement table.
 */
#include "HeadArming.h"

#include "HeadLink.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "MeasurementTable.h"
#include "MeasurementTableRecorder.h"
#include "FrameProcessor.h"
#include "ServiceStatusBar.h"
#include "tests/common/TestContext.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Builds an enabled trigger; the number is narrowed to int16_t and five distances are always
// given.
TriggerDef trigger(int number, int patches, int patchLength, std::array<int, 5> distances, int delay)
{
    TriggerDef t;
    t.triggerNo = static_cast<int16_t>(number);
    t.patchCount = patches;
    t.patchLength = patchLength;
    t.distance = distances;
    t.delay = delay;
    t.enabled = true;
    return t;
}

// Lists up to five trigger numbers per strip, where 0 marks an empty field.
TStrip strip(int number, std::array<int, 5> triggers)
{
    TStrip s;
    s.stripNo = static_cast<int16_t>(number);
    s.triggerNo = triggers;
    s.enabled = true;
    return s;
}

// Triggers 1..3; strip entry 1 uses triggers 2 and 1, entry 2 only trigger 3, entry 3 all three.
StripTables sampleTables()
{
    StripTables t;
    t.addTrigger(trigger(1, 4, 300, { 50, 0, 0, 0, 0 }, 7));
    t.addTrigger(trigger(2, 10, 500, { 100, 0, 0, 0, 0 }, 0));
    // Trigger 3 uses all five distances and a large delay, so the raw arming below can be checked
    // field by field.
    t.addTrigger(trigger(3, 64, 250, { 1, 2, 3, 4, 5 }, 9000));
    t.addStrip(strip(11, { 2, 1, 0, 0, 0 }));
    t.addStrip(strip(12, { 3, 0, 0, 0, 0 }));
    t.addStrip(strip(13, { 1, 2, 3, 0, 0 }));
    return t;
}

// Copies the command's bytes into a QByteArray so they can be compared with what the port wrote
// and printed as hex.
QByteArray bytes(const ArmFields &fields)
{
    const auto command = HeadCommands::arm(fields);
    return QByteArray(reinterpret_cast<const char *>(command.data()), static_cast<qsizetype>(command.size()));
}

} // namespace

TEST(HeadArming, ArmCommandFromTheStripsTriggerDefinition)
{
    const StripTables tables = sampleTables();
    // head 3, the strip's second trigger: 10 patches, paper-relative, length 500, repeat 6000, distance 100
    const std::optional<ArmFields> f = HeadArming::ArmFieldsFor(tables, 3, 3, 1, false, 6000);
    ASSERT_TRUE(f);
    EXPECT_EQ(bytes(*f).toHex(' ').toUpper(),
        "1B 45 02 01 00 00 00 00 00 00 03 FF 01 01 F4 17 70 00 64 00 00 00 00 00 00 00 00 00 00 0D 0A");

    // Strip 2 on head 1 arms trigger 3. Its 64 patches set every bit of the mask, and its delay
    // and five distances pass through unchanged. With the fifth argument true, densityReference is
    // 0.
    const ArmFields raw = *HeadArming::ArmFieldsFor(tables, 1, 2, 0, true, 1000);
    EXPECT_EQ(raw.densityReference, 0);
    EXPECT_EQ(raw.patchMask, ~uint64_t(0));
    EXPECT_EQ(raw.delay, 9000);
    EXPECT_EQ(raw.distances, (std::array<int, 5> { 1, 2, 3, 4, 5 }));

    // the strip scan's own patch count replaces the definition's only on a single-trigger strip
    EXPECT_EQ(
        HeadArming::ArmFieldsFor(tables, 1, 2, 0, false, 0, 17)->patchMask, HeadCommands::patchMask(17));
    // Strip 1 has two triggers, so the 17 is ignored and trigger 2's own 10 patches form the mask.
    EXPECT_EQ(
        HeadArming::ArmFieldsFor(tables, 1, 1, 0, false, 0, 17)->patchMask, HeadCommands::patchMask(10));

    EXPECT_FALSE(HeadArming::ArmFieldsFor(tables, 1, 1, 2, false, 0)); // no third trigger
    EXPECT_FALSE(HeadArming::ArmFieldsFor(tables, 1, 9, 0, false, 0)); // no such strip
    EXPECT_FALSE(HeadArming::ArmFieldsFor(tables, 5, 1, 0, false, 0)); // no such head
}

// The stop is suppressed for each trigger except a strip's last. Strip 1 suppresses it at index 0
// but not at index 1. Strip 2 has one trigger, so its index 0 is already the last.
TEST(HeadArming, OnlyTheLastTriggerStopsTheHead)
{
    const StripTables tables = sampleTables();
    const struct {
        int strip, index;
        bool suppress;
    } cases[] = { { 1, 0, true }, { 1, 1, false }, { 2, 0, false }, { 3, 0, true }, { 3, 1, true },
        { 3, 2, false } };
    for (const auto &c : cases)
        EXPECT_EQ(HeadArming::SuppressStopFor(tables, c.strip, c.index), c.suppress)
            << c.strip << " " << c.index;
    EXPECT_EQ(HeadArming::TriggerCount(tables, 3), 3);
}

// A strip whose trigger fields read 1, -, 3: both listed triggers are armed, the third field's
// is the last one, and its patches follow those of the first.
TEST(HeadArming, TriggerFieldsWithAGap)
{
    StripTables tables = sampleTables();
    tables.addStrip(strip(14, { 1, 0, 3, 0, 0 }));
    // TriggerCount skips the empty field and gives 2, while LastTriggerIndex gives the field
    // position, also 2, and gives -1 for an unknown strip.
    EXPECT_EQ(HeadArming::TriggerCount(tables, 4), 2);
    EXPECT_EQ(HeadArming::LastTriggerIndex(tables, 4), 2);
    EXPECT_EQ(HeadArming::LastTriggerIndex(tables, 2), 0);
    EXPECT_EQ(HeadArming::LastTriggerIndex(tables, 3), 2);
    EXPECT_EQ(HeadArming::LastTriggerIndex(tables, 9), -1);
    EXPECT_TRUE(HeadArming::SuppressStopFor(tables, 4, 0));
    EXPECT_FALSE(HeadArming::SuppressStopFor(tables, 4, 2));
    EXPECT_TRUE(HeadArming::ArmFieldsFor(tables, 1, 4, 2, false, 0));
    EXPECT_FALSE(HeadArming::ArmFieldsFor(tables, 1, 4, 1, false, 0)); // the empty field
    // Field 2 starts at patch 4 because trigger 1's four patches come first; field 0 starts at 0.
    EXPECT_EQ(tables.PatchOffset(4, 2), 4);
    EXPECT_EQ(tables.PatchOffset(4, 0), 0);
}

TEST(HeadArming, FullWidthTrigger)
{
    // The mask comes from the 20 patches, and the repeat length and delay pass through. Position
    // 1, patch length 1, densityReference 0 and zero distances are not taken from any argument.
    const ArmFields f = HeadArming::FullWidthArmFields(2, 20, 6000, 1234);
    EXPECT_EQ(f.position, 1);
    EXPECT_EQ(f.patchMask, HeadCommands::patchMask(20));
    EXPECT_EQ(f.densityReference, 0);
    EXPECT_EQ(f.patchLength, 1);
    EXPECT_EQ(f.repeatLength, 6000);
    EXPECT_EQ(f.distances, (std::array<int, 5> {}));
    EXPECT_EQ(f.delay, 1234);
}

// Combines the test protocol stack with a measurement table and a recorder. The constructor loads
// the sample tables, hands the recorder to the frame processor and fires the connection timer
// once, so the link is connected before each test.
struct ArmingFixture : ::testing::Test, test::ProtocolStack {
    ArmingFixture()
    {
        model.tables = sampleTables();
        frames.setRecorder(&recorder);
        link.ConnTimerTimer();
    }
    MeasurementTable table;
    // Declared after table and built from it, so table already exists when the recorder is made.
    MeasurementTableRecorder recorder { table, model };
};

TEST_F(ArmingFixture, ArmHeadSendsStopOnlyBeforeTheLastTrigger)
{
    ASSERT_TRUE(link.connected());
    HeadArming arming(protocol, model);
    arming.repeatLength = 6000;
    // Clears the traffic sent while connecting so that only this call's bytes are compared.
    port->calls.clear();
    // Index 1 is strip 1's last trigger, so a stop command goes out before the arm command. Every
    // command the port gets is followed by a NUL byte.
    ASSERT_TRUE(arming.ArmHead(2, 1, 1)); // last trigger of strip 1: stop first
    // The literal is split so that the hex escape does not swallow the following D.
    const QByteArray stop = QByteArray("\x1B"
                                       "D\x01\r\n",
                                5)
        + '\0';
    const ArmFields last = *HeadArming::ArmFieldsFor(model.tables, 2, 1, 1, false, 6000);
    EXPECT_EQ(port->written(), stop + bytes(last) + '\0');
    // heads[1] holds head 2, so the model index is the head number minus one.
    EXPECT_EQ(model.heads[1].armedStrip, 1);
    EXPECT_TRUE(model.heads[1].active);

    port->calls.clear();
    // Index 0 is not the last trigger, so only the arm command is written.
    ASSERT_TRUE(arming.ArmHead(2, 1, 0));
    EXPECT_EQ(port->written(), bytes(*HeadArming::ArmFieldsFor(model.tables, 2, 1, 0, false, 6000)) + '\0');
    // The sample tables have no strip 7, so ArmHead fails.
    EXPECT_FALSE(arming.ArmHead(2, 7, 0));
}

TEST_F(ArmingFixture, ProcessedFramesAreRecordedWithTheirStripPatch)
{
    QTemporaryDir dir;
    table.setFolder(dir.path());
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("frames")));
    // Head 0 is armed on strip 1, which the recorder uses to place each frame's patch within the
    // strip.
    model.heads[0].armedStrip = 1;
    model.counters.webPosition = 0;
    // trigger index 1 of strip 1: the patch counts across the strip after trigger 2's 10 patches
    protocol.ProcessMeasurementFrame(QString::fromLatin1(test::frameLine(0, 5, 2, 25, 1)), true);
    protocol.ProcessMeasurementFrame(QString::fromLatin1(test::frameLine(0, 6, 0, 25, 0)), false);
    EXPECT_EQ(table.recordsPerHead()[0], 1);
    table.CloseMeasurementTable();
    {
        // A separate connection named frames reads the closed file. It is removed only after this
        // block ends, because the QSqlDatabase handle must be gone before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("frames"));
        db.setDatabaseName(table.path());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select MK, FeldNr, CH0, Black, Ref, speed from frames")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        // Field 12 lies past trigger 2's 10 patches, as the comment before the frames describes.
        EXPECT_EQ(q.value(1).toInt(), 12);
        EXPECT_GT(q.value(2).toInt(), 0);
        EXPECT_GT(q.value(3).toInt(), 0);
        // The speed 25 matches the value put into the frame line; Ref is selected but not checked.
        EXPECT_EQ(q.value(5).toInt(), 25);
        EXPECT_FALSE(q.next()); // the frame processed with record off left no record
    }
    QSqlDatabase::removeDatabase(QStringLiteral("frames"));
}
