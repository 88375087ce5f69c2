/*
 * Exercises StripSettings, the strip choices for one head, against a fixed table of two strips
 * built from two triggers. The fixture wires a job, the strip tables, a reference scan and the
 * StripSettings under test together, and records the strip and equal-strip labels that the scan
 * emits for each head. Each test calls Prepare for one head and makes its choices: patch count,
 * strip, equal head or a custom cycle time. It then calls Apply and checks the 0-or-message result
 * against the job, the emitted labels and the stored settings.
 */
#include "StripSettings.h"

#include "FileRegistryStore.h"
#include "ScanFixture.h"
#include "Settings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Strip table of the tests: "Eight" (one trigger of 8 patches), "Twelve" (triggers of 8 and 4).
void stripTables(StripTables &tables)
{
    tables.clear();
    for (int t = 1; t <= 2; ++t) {
        TriggerDef d;
        d.triggerNo = int16_t(t);
        // Trigger 1 carries 8 patches and trigger 2 carries 4, so "Twelve", which uses both,
        // totals 8 + 4 = 12.
        d.patchCount = t == 1 ? 8 : 4;
        d.patchLength = 500;
        d.enabled = true;
        tables.addTrigger(d);
    }
    TStrip eight;
    eight.stripNo = 21;
    eight.stripName = QStringLiteral("Eight");
    // Five trigger slots; the zeros leave "Eight" with trigger 1 alone.
    eight.triggerNo = { 1, 0, 0, 0, 0 };
    tables.addStrip(eight);
    TStrip twelve;
    twelve.stripNo = 22;
    twelve.stripName = QStringLiteral("Twelve");
    twelve.triggerNo = { 1, 2, 0, 0, 0 };
    tables.addStrip(twelve);
}

class StripSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stripTables(tables);
        job.clearHeads(3, 5);
        // Heads are numbered from 1, so head h's text lands in slot h - 1; labels[2] is head 3.
        QObject::connect(&scan, &ReferenceScan::stripLabelChanged,
            [this](int h, const QString &text) { labels[h - 1] = text; });
        QObject::connect(&scan, &ReferenceScan::equalStripLabelChanged,
            [this](int h, const QString &text) { equalLabels[h - 1] = text; });
    }

    // Members are built in declaration order, so each one comes after every object it is handed,
    // and strip is built last.
    TempHome home;
    FileRegistryStore store;
    Settings settings { store };
    JobRecipe job;
    StripTables tables;
    StepClock clock;
    RecordingHeads heads { clock };
    ConsumerModes modes;
    ReferenceScan scan { job, tables, heads, clock, modes };
    StripSettings strip { job, tables, scan, settings };
    QString labels[4], equalLabels[4];
};

TEST_F(StripSettingsTest, EqualStripListsEarlierHeadsOfTheChosenPatchCount)
{
    job.head(1).strip = 1;
    job.head(1).fieldCount = 5;
    job.head(2).strip = 1;
    job.head(2).fieldCount = 8;
    job.head(3).strip = 1;
    job.head(3).fieldCount = 6;
    strip.Prepare(3);
    EXPECT_TRUE(strip.equalEnabled());
    strip.ChoosePatchCount(8);
    // With patch count 8, head 2 (8 fields) is listed after the leading 0 entry, and head 1 with
    // its 5 fields is not.
    EXPECT_EQ(strip.equalHeads(), (std::vector<int> { 0, 2 }));
    strip.ChooseEqual(2);
    ASSERT_EQ(strip.Apply(false), 0);
    EXPECT_EQ(job.head(3).equalStripe, 2);
    // The equal label names the chosen head by letter ("B" for head 2), while the strip label
    // keeps the strip's name.
    EXPECT_EQ(equalLabels[2], QStringLiteral("B"));
    EXPECT_EQ(labels[2], QStringLiteral("Eight"));

    // Head 1 has no earlier head; a later head is refused and changes nothing.
    strip.Prepare(1);
    EXPECT_FALSE(strip.equalEnabled());
    strip.Prepare(2);
    // Head 3 comes after head 2, so Apply refuses it.
    strip.ChooseEqual(3);
    EXPECT_EQ(strip.Apply(false), StripSettings::MessageEqualStrip);
    EXPECT_EQ(job.head(2).equalStripe, 0);
}

TEST_F(StripSettingsTest, PatchCountFollowsTheStripAndAddedFieldsStartFresh)
{
    job.head(1).strip = 1;
    job.head(1).fieldCount = 6;
    for (int f = 1; f <= 8; ++f) {
        job.field(1, f).filter = 23;
        job.field(1, f).colour = 0x102030;
        job.field(1, f).solidField = 1;
    }
    strip.Prepare(1);
    // The choices start at the strip's full 8 patches, while the current value is the head's 6
    // fields.
    EXPECT_EQ(strip.patchCounts().front(), 8);
    EXPECT_EQ(strip.patchCount(), 6);
    EXPECT_TRUE(strip.patchCountEnabled());
    strip.ChoosePatchCount(12);
    EXPECT_EQ(strip.patchCount(), 8) << "not above the strip's patches";
    ASSERT_EQ(strip.Apply(false), 0);
    EXPECT_EQ(job.head(1).fieldCount, 8);
    // Fields 7 and 8, added by raising 6 to 8, get fresh defaults instead of the filter 23 written
    // earlier, and each is its own solid field.
    for (int f : { 7, 8 }) {
        EXPECT_EQ(job.field(1, f).filter, 64) << f;
        EXPECT_EQ(job.field(1, f).colour, 16777215) << f;
        EXPECT_EQ(job.field(1, f).solidField, f) << f;
        EXPECT_EQ(job.field(1, f).spectrum.pointCount, 31) << f;
    }
    EXPECT_EQ(job.field(1, 6).filter, 23) << "a kept field keeps its settings";

    // Lowering changes no field data.
    strip.Prepare(1);
    // Lowering to 4 only changes fieldCount: field 6 keeps 23, and field 8 keeps the defaults it
    // was given above.
    strip.ChoosePatchCount(4);
    ASSERT_EQ(strip.Apply(false), 0);
    EXPECT_EQ(job.head(1).fieldCount, 4);
    EXPECT_EQ(job.field(1, 6).filter, 23);
    EXPECT_EQ(job.field(1, 8).filter, 64);

    // A strip of two triggers is measured whole; while a run is recorded the count stays.
    strip.ChooseStrip(2);
    EXPECT_FALSE(strip.patchCountEnabled());
    EXPECT_EQ(strip.patchCount(), 12);
    // With Apply(true) the strip and the scan's run take strip 2, but fieldCount stays 4.
    ASSERT_EQ(strip.Apply(true), 0);
    EXPECT_EQ(job.head(1).strip, 2);
    EXPECT_EQ(job.head(1).fieldCount, 4);
    EXPECT_EQ(scan.run(1).scannedStrip, 2);
}

TEST_F(StripSettingsTest, CustomStripCycleTimeIsCheckedAndRemembered)
{
    job.head(2).strip = 1;
    job.head(2).fieldCount = 8;
    job.head(2).cycleTime = 450;
    strip.Prepare(2);
    strip.SetCustom(true);
    EXPECT_TRUE(strip.cycleTimeEnabled());
    EXPECT_FALSE(strip.patchCountEnabled());
    EXPECT_FALSE(strip.equalEnabled());
    const struct {
        const char *typed;
        int refusal;
    } cases[] = { { "150", StripSettings::MessageCycleTime }, { "199", StripSettings::MessageCycleTime },
        { "x", StripSettings::MessageCycleTime }, { "-300", StripSettings::MessageCycleTime },
        { "12345", StripSettings::MessageCycleTime }, { "200", 0 }, { "1234", 0 } };
    for (const auto &c : cases) {
        strip.TypeCycleTime(QString::fromLatin1(c.typed));
        // It is read after typing but before Apply, so a refused Apply must leave the job's value
        // where it was.
        const int before = job.head(2).cycleTime;
        EXPECT_EQ(strip.Apply(false), c.refusal) << c.typed;
        if (c.refusal) {
            EXPECT_EQ(job.head(2).cycleTime, before) << c.typed << ": nothing applied";
        }
    }
    // 1234 is the last accepted value. The head moves to CustomStrip, head 2's strip label
    // (labels[1]) becomes "C", and the time is saved in the settings.
    EXPECT_EQ(job.head(2).cycleTime, 1234);
    EXPECT_EQ(job.head(2).strip, JobRecipe::CustomStrip);
    EXPECT_EQ(labels[1], QStringLiteral("C"));
    EXPECT_EQ(settings.mktimer(), QStringLiteral("1234"));

    // An empty time takes the remembered one.
    strip.TypeCycleTime(QString());
    ASSERT_EQ(strip.Apply(false), 0);
    EXPECT_EQ(job.head(2).cycleTime, 1234);
    // A head without cycle time starts from it.
    strip.Prepare(3);
    EXPECT_EQ(strip.cycleTimeText(), QStringLiteral("1234"));
}

} // namespace
