/*
 * Checks the strip picture geometry: panel places, field heights and boxes, scroll arrows, label
 * fitting and preview boxes. Checks how StripFields clears, resets and propagates fields of a
 * JobRecipe, and how StripFileImport lists, loads, parses and pastes strip files. The import
 * fixture writes CRLF Latin-1 files into a temporary folder in the layout built by stripLines:
 * seven header lines, one 79-line block per field, then optional filler lines. A FIFO, a socket, a
 * device link and a non-UTF-8 name check that listing and loading neither block nor drop files.
 */
#include "StripFields.h"
#include "StripFileImport.h"
#include "StripPictureGeometry.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tintor;
namespace G = tintor::StripPictureGeometry;

namespace
{

// The first n fields get a colour; the rest keep -1, the value a cleared job field holds.
std::array<int, 64> coloured(int n)
{
    std::array<int, 64> c;
    c.fill(-1);
    for (int k = 0; k < n; ++k)
        c[size_t(k)] = 0x123456;
    return c;
}
// Each field k + 1 is its own solid field, so no box is a halftone until a test changes one.
std::array<int, 64> solids()
{
    std::array<int, 64> s {};
    for (int k = 0; k < 64; ++k)
        s[size_t(k)] = k + 1;
    return s;
}

TEST(StripPictureGeometry, PanelPlacesPerHeadCount)
{
    EXPECT_EQ(G::PanelPlaces(1), (std::vector<int> { 214 }));
    EXPECT_EQ(G::PanelPlaces(2), (std::vector<int> { 159, 269 }));
    EXPECT_EQ(G::PanelPlaces(3), (std::vector<int> { 132, 214, 296 }));
    EXPECT_EQ(G::PanelPlaces(4), (std::vector<int> { 116, 181, 247, 312 }));
    EXPECT_TRUE(G::PanelPlaces(0).empty());
}

TEST(StripPictureGeometry, TenFieldsAre48Point3PixelsHigh)
{
    // 10 fields at 48.3 px draw 483 px.
    EXPECT_NEAR(G::FieldHeight(10, 20), 48.3, 1e-9);
    EXPECT_EQ(G::DrawnHeight(10, 20), 483);
    const int h = G::ImageHeight(20);
    const auto boxes = G::FieldBoxes(coloured(10), solids(), 10, 20);
    ASSERT_EQ(boxes.size(), 10u);
    EXPECT_EQ(boxes[0].bottom, h);
    EXPECT_EQ(boxes[0].top, h - 48);
    // Tops come from the unrounded height: field 2 ends at round(2 × 48.3) = 97, not at 48 + 48 =
    // 96.
    EXPECT_EQ(boxes[1].top, h - 97); // round(96.6)
    EXPECT_EQ(boxes[9].top, h - 483);
    EXPECT_EQ(G::FieldAt(h, h - 1, 48.3), 1);
    // FieldAt counts up from the bottom: 50 px above it is past 48.3, so field 2.
    EXPECT_EQ(G::FieldAt(h, h - 50, 48.3), 2);
    // A zero field height gives field 0.
    EXPECT_EQ(G::FieldAt(h, 0, 0.0), 0);
}

TEST(StripPictureGeometry, FortyFieldsAre20PixelsWithArrows)
{
    EXPECT_DOUBLE_EQ(G::FieldHeight(40, 20), 20.0);
    const int drawn = G::DrawnHeight(40, 20);
    EXPECT_EQ(drawn, 800);
    const int h = G::ImageHeight(20);
    // At the bottom scroll position only the up arrow shows; 200 px further both show.
    const G::Arrows atBottom = G::ArrowsFor(G::BottomTop(h), drawn, h);
    EXPECT_TRUE(atBottom.up);
    EXPECT_FALSE(atBottom.down);
    const G::Arrows halfWay = G::ArrowsFor(G::BottomTop(h) + 200, drawn, h);
    EXPECT_TRUE(halfWay.up);
    EXPECT_TRUE(halfWay.down);
    // A 483 px strip gets no up arrow, while the 800 px strip does.
    const G::Arrows shortStrip = G::ArrowsFor(G::BottomTop(h), G::DrawnHeight(10, 20), h);
    EXPECT_FALSE(shortStrip.up);
}

TEST(StripPictureGeometry, HalftoneBoxesAreHatchedAndAllSixtyFourReachTheTop)
{
    auto s = solids();
    // Field 3 now takes field 1 as its solid field, so it is a halftone and hatched; field 2 stays
    // solid.
    s[2] = 1;
    const auto boxes = G::FieldBoxes(coloured(64), s, 64, 20);
    ASSERT_EQ(boxes.size(), 64u);
    EXPECT_TRUE(boxes[2].hatched);
    EXPECT_FALSE(boxes[1].hatched);
    // The 64th box ends exactly at the top of the drawn strip.
    EXPECT_EQ(boxes.back().top, G::ImageHeight(20) - G::DrawnHeight(64, 20));
}

class WidthMeasure final : public G::TextMeasure
{
public:
    // Text fits when characters × points ≤ 96.
    bool fits(const QString &text, int points) const override { return text.size() * points <= 96; }
};

TEST(StripPictureGeometry, LabelShrinksThenEllipsises)
{
    const WidthMeasure m;
    const struct {
        const char *text;
        const char *shown;
        int points;
    } cases[] = {
        { "Short", "Short", 12 },
        { "Tenletters", "Tenletters", 9 },
        { "Twelveletter", "Twelveletter", 8 },
        { "A rather long strip name", "A rather l..", 8 },
    };
    for (const auto &c : cases) {
        const G::LabelFit fit = G::FitLabel(QString::fromUtf8(c.text), m);
        EXPECT_EQ(fit.text, QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(fit.points, c.points) << c.text;
    }
}

TEST(StripFields, ClearingTheCustomStripWithoutForceKeepsIt)
{
    JobRecipe job;
    job.head(2).strip = JobRecipe::CustomStrip;
    job.head(2).fieldCount = 7;
    job.head(2).equalStripe = 1;
    job.field(2, 3).colour = 5;
    job.field(2, 3).reference = 120;
    // Without force the custom strip keeps its strip and field count, but the equal mark, colours
    // and references are cleared and the alarms set to the given 3 and 5.
    StripFields::ClearHead(job, 2, false, 3, 5);
    EXPECT_EQ(job.head(2).strip, JobRecipe::CustomStrip);
    EXPECT_EQ(job.head(2).fieldCount, 7);
    EXPECT_EQ(job.head(2).equalStripe, 0);
    EXPECT_EQ(job.field(2, 3).colour, -1);
    EXPECT_EQ(job.field(2, 3).reference, 0);
    EXPECT_EQ(job.field(2, 3).prealarm, 3);
    EXPECT_EQ(job.field(2, 3).alarm, 5);
    // With force even the custom strip is removed.
    StripFields::ClearHead(job, 2, true, 3, 5);
    EXPECT_EQ(job.head(2).strip, 0);
    EXPECT_EQ(job.head(2).fieldCount, 0);
    job.head(1).strip = 2;
    job.head(1).fieldCount = 4;
    // A table strip is cleared without force.
    StripFields::ClearHead(job, 1, false, 3, 5);
    EXPECT_EQ(job.head(1).strip, 0);
}

TEST(StripFields, ResetFieldFreshOrFromFieldOne)
{
    JobRecipe job;
    // A fresh field takes filter 64, a fixed colour, itself as solid field and 31 spectral points.
    StripFields::ResetField(job, 1, 4, false);
    EXPECT_EQ(job.field(1, 4).filter, 64);
    EXPECT_EQ(job.field(1, 4).colour, 16777215);
    EXPECT_EQ(job.field(1, 4).solidField, 4);
    EXPECT_EQ(job.field(1, 4).spectrum.pointCount, 31);
    job.field(1, 1).filter = 7;
    job.field(1, 1).colour = 99;
    // Taking from field one copies field 1's filter and colour; the solid field stays the field's
    // own number.
    StripFields::ResetField(job, 1, 5, true);
    EXPECT_EQ(job.field(1, 5).filter, 7);
    EXPECT_EQ(job.field(1, 5).colour, 99);
    EXPECT_EQ(job.field(1, 5).solidField, 5);
}

TEST(StripFields, PropagationCopiesToEqualHeadsButNeverToHeadOne)
{
    JobRecipe job;
    job.head(3).equalStripe = 2;
    job.head(2).fieldCount = 6;
    job.field(2, 1).prealarm = 7;
    job.field(2, 1).filter = 4;
    job.field(2, 1).reference = 100;
    job.field(3, 1).filter = 9;
    job.field(3, 1).reference = 50; // lower: keeps its own filter
    // The result has bit head − 1 set for each receiving head: 1u << 2 is head 3.
    const unsigned received = StripFields::PropagateEqualStrips(job, 3, 2, false);
    EXPECT_EQ(received, 1u << 2);
    EXPECT_EQ(job.field(3, 1).prealarm, 7);
    // Head 3's reference 50 is below head 2's 100, so head 3 keeps its filter 9 while the alarm
    // values and field count 6 are copied.
    EXPECT_EQ(job.field(3, 1).filter, 9);
    EXPECT_EQ(job.head(3).fieldCount, 6);

    JobRecipe two;
    two.head(2).equalStripe = 1;
    two.field(2, 1).alarm = 9;
    EXPECT_EQ(StripFields::PropagateEqualStrips(two, 2, 2, false), 0u); // head 1 never receives this way
    // With the last argument true, head 1 receives head 2's alarm, reported as bit 0.
    EXPECT_EQ(StripFields::PropagateEqualStrips(two, 2, 0, true), 1u); // for all: head 1 receives from 2
    EXPECT_EQ(two.field(1, 1).alarm, 9);
    EXPECT_EQ(StripFields::PropagateEqualStrips(two, 1, 0, false), 0u);
}

class Lookup final : public StripFileImport::StripLookup
{
public:
    // stripLines writes "Demo" as the strip name, which gives strip number 2.
    int stripNumberOf(const QString &name) const override { return name == QLatin1String("Demo") ? 2 : 0; }
};

class StripFileImportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    StripFileImport import { QLocale(
        QLocale::German, QLocale::Germany) }; // comma locale: both separators read
    Lookup lookup;

    static QStringList stripLines(
        const QString &first, int blocks, int extra = 0, const QString &fieldCount = "5")
    {
        QStringList lines { first, fieldCount, "Demo", "1", "x", "x", "x" };
        for (int k = 1; k <= blocks; ++k) {
            QStringList block;
            block << "0" << QStringLiteral("1.%1").arg(k) << "3" << QString::number(k) << "0"
                  << "4"
                  << "6" << QStringLiteral("comment %1").arg(k) << QString::number(1000 + k);
            for (int p = 9; p < 79; ++p)
                block << (p % 2 ? " 0.5 " : "0,5");
            lines << block;
        }
        for (int e = 0; e < extra; ++e)
            lines << "0";
        return lines;
    }
    void write(const QString &file, const QStringList &lines)
    {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Latin-1 bytes with CRLF line ends, the last line included.
        f.write(lines.join("\r\n").toLatin1() + "\r\n");
    }
};

TEST_F(StripFileImportTest, LineCountRulesForListingAndBlocks)
{
    // 7 + 75 = 82 lines hold no complete 79-line block.
    QStringList shortFile = stripLines("Short", 0, 75); // 82 lines
    ASSERT_EQ(shortFile.size(), 82);
    write("Short.vis", shortFile);
    QStringList three = stripLines("Three", 3);
    ASSERT_EQ(three.size(), 7 + 79 * 3);
    write("Three.vis", three);
    write("Other.vis", stripLines("NotMyName", 1, 5));
    write("Binary.vis", QStringList { QString(QChar(0)) + "bin" });
    write("Readme.txt", stripLines("Readme", 1, 5));

    const QStringList listed = import.listFolder(dir.path());
    // Short.vis is too short, Binary.vis is unreadable, and Readme.txt has the wrong extension.
    // Other.vis is listed under its first line, NotMyName.
    EXPECT_EQ(listed, (QStringList { "NotMyName", "Three" }));

    StripFileImport::Buffer buffer;
    ASSERT_EQ(import.load(dir.path(), "Three", lookup, buffer), StripFileImport::LoadStatus::Loaded);
    EXPECT_EQ(buffer.blocks, 3); // whatever line 1 says
    EXPECT_EQ(buffer.fieldCount, 5);
    EXPECT_EQ(buffer.stripNumber, 2);
    EXPECT_TRUE(buffer.cmyk);
    EXPECT_DOUBLE_EQ(buffer.entries[1].referenceDensity, 1.2);
    EXPECT_EQ(buffer.entries[2].solidField, 3);
    EXPECT_EQ(buffer.entries[0].colour, 1001);
    EXPECT_EQ(buffer.entries[0].comment, "comment 1");
    // The curve's first value was written " 0.5 " and still reads as 0.5.
    EXPECT_DOUBLE_EQ(buffer.entries[0].curve[0], 0.5); // point or comma written, blanks trimmed
}

TEST_F(StripFileImportTest, MismatchedFirstLineUnknownStripAndUnreadableFilesLoadNothing)
{
    write("Other.vis", stripLines("NotMyName", 1, 5));
    QStringList unknown = stripLines("Unknown", 1, 5);
    unknown[2] = "Nowhere";
    write("Unknown.vis", unknown);
    write("Binary.vis", QStringList { QString(QChar(0)) + "bin" });
    StripFileImport::Buffer buffer;
    // Loading goes by file name: there is no NotMyName.vis, while Other.vis exists but its first
    // line differs.
    EXPECT_EQ(import.load(dir.path(), "NotMyName", lookup, buffer), StripFileImport::LoadStatus::Unreadable);
    EXPECT_EQ(import.load(dir.path(), "Other", lookup, buffer), StripFileImport::LoadStatus::NameMismatch);
    EXPECT_FALSE(buffer.loaded);
    // The lookup knows no "Nowhere", and the buffer stays empty.
    EXPECT_EQ(import.load(dir.path(), "Unknown", lookup, buffer), StripFileImport::LoadStatus::StripUnknown);
    EXPECT_FALSE(buffer.loaded);
    EXPECT_EQ(buffer.blocks, 0);
    EXPECT_EQ(import.load(dir.path(), "Binary", lookup, buffer), StripFileImport::LoadStatus::Unreadable);
    // A name that leaves the folder is not opened.
    EXPECT_EQ(import.load(dir.path(), "../x", lookup, buffer), StripFileImport::LoadStatus::Unreadable);
}

// A FIFO, a socket and a device that took a strip file's name are passed over, never waited on.
TEST_F(StripFileImportTest, OnlyRegularFilesAreListedAndNoneIsWaitedOn)
{
    write("Good.vis", stripLines("Good", 1, 5));
    const QByteArray fifo = QFile::encodeName(dir.filePath("Pipe.vis"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray socketPath = QFile::encodeName(dir.filePath("Sock.vis"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The zero-initialised address keeps a terminating zero after the copied path.
    ASSERT_LT(static_cast<size_t>(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // Zero.vis is a symbolic link to a device.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("Zero.vis")));

    // Running in threads turns a blocking open into a timeout instead of a hung test.
    auto listing = std::async(std::launch::async, [this] { return import.listFolder(dir.path()); });
    auto loading = std::async(std::launch::async, [this] {
        StripFileImport::Buffer buffer;
        QList<StripFileImport::LoadStatus> results;
        for (const char *name : { "Pipe", "Sock", "Zero" })
            results << import.load(dir.path(), name, lookup, buffer);
        return results;
    });
    const bool listed = listing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const bool loaded = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!listed || !loaded) {
        // Free a reader blocked on the FIFO, so the test ends.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    ASSERT_TRUE(listed) << "listing waited on the FIFO";
    ASSERT_TRUE(loaded) << "loading waited on the FIFO";
    EXPECT_EQ(listing.get(), QStringList { "Good" });
    const auto unreadable = StripFileImport::LoadStatus::Unreadable;
    EXPECT_EQ(loading.get(), (QList<StripFileImport::LoadStatus> { unreadable, unreadable, unreadable }));
    ::close(listener);
}

// A name written by another system in Latin-1 is shown and loads; the file's lines are Latin-1 too.
TEST_F(StripFileImportTest, FileNamesThatAreNotUtf8AreListedAndLoad)
{
    const QString name = QStringLiteral("Stra\u00DFe \u00E9t\u00E9");
    QStringList lines = stripLines(name, 1, 5);
    // The path is built from Latin-1 bytes rather than encodeName, so the name on disk is not
    // UTF-8.
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name.toLatin1() + ".vis";
    ASSERT_FALSE(QString::fromUtf8(name.toLatin1()).toUtf8() == name.toLatin1()); // not UTF-8
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray text = lines.join("\r\n").toLatin1() + "\r\n";
        ASSERT_EQ(::write(fd, text.constData(), static_cast<size_t>(text.size())), text.size());
        ::close(fd);
    }
    write("Plain.vis", stripLines("Plain", 1, 5));
    EXPECT_EQ(import.listFolder(dir.path()), (QStringList { "Plain", name }));
    StripFileImport::Buffer buffer;
    // The name given as a QString still finds the Latin-1 file.
    EXPECT_EQ(import.load(dir.path(), name, lookup, buffer), StripFileImport::LoadStatus::Loaded);
    EXPECT_EQ(buffer.blocks, 1);
    ::unlink(path.constData()); // the temporary folder cannot name it to remove it
}

TEST_F(StripFileImportTest, ReadingStopsAtTheFirstBadBlock)
{
    QStringList lines = stripLines("Bad", 3);
    lines[7 + 79 + 20] = "abc"; // a spectral value of block 2
    StripFileImport::Buffer buffer;
    ASSERT_EQ(import.parse(lines, "Bad", lookup, buffer), StripFileImport::LoadStatus::Loaded);
    EXPECT_EQ(buffer.blocks, 1);
}

TEST_F(StripFileImportTest, ReferenceOutsideTheDensityRangeRefusesTheWholeFile)
{
    // A value above the range, a negative value, a non-number and infinities are each refused.
    for (const char *reference : { "12.5", "nan", "1e300", "-0.5", "inf" }) {
        QStringList lines = stripLines("Bad", 3);
        lines[7 + 79 + 1] = QString::fromLatin1(reference); // the reference of field 2
        StripFileImport::Buffer buffer;
        EXPECT_EQ(import.parse(lines, "Bad", lookup, buffer), StripFileImport::LoadStatus::BadReference)
            << reference;
        EXPECT_FALSE(buffer.loaded);
        EXPECT_EQ(buffer.blocks, 0);
        EXPECT_EQ(buffer.entries[0].colour, StripFileImport::Entry {}.colour); // field 1 not kept either
        EXPECT_TRUE(buffer.refusal.contains(QStringLiteral("field 2"))) << buffer.refusal.toStdString();
        EXPECT_TRUE(buffer.refusal.contains(QStringLiteral("Bad"))) << buffer.refusal.toStdString();
        JobRecipe job;
        // An unloaded buffer pastes nothing and leaves the job's reference at 0.
        EXPECT_FALSE(StripFileImport::Paste(buffer, job, 1, 2, 1, 9));
        EXPECT_EQ(job.field(1, 2).reference, 0);
    }
}

TEST(StripPictureGeometry, PreviewBoxes)
{
    const G::Box first = G::PreviewBox(1, 4);
    // Boxes of 140 px with field 1 at the bottom: field 1 spans 420 to 560, field 4 spans 0 to
    // 140.
    EXPECT_EQ(first.top, 420);
    EXPECT_EQ(first.bottom, 560);
    const G::Box last = G::PreviewBox(4, 4);
    EXPECT_EQ(last.top, 0);
    EXPECT_EQ(last.bottom, 140);
}

} // namespace

namespace
{

TEST_F(StripFileImportTest, PasteOntoAHeadTakesTheFieldsAndTheStrip)
{
    StripFileImport::Buffer buffer;
    QStringList lines = stripLines("Paste", 3);
    lines[7 + 79 * 2 + 3] = "0"; // field 3 has no solid field: reset from field 1
    ASSERT_EQ(import.parse(lines, "Paste", lookup, buffer), StripFileImport::LoadStatus::Loaded);
    JobRecipe job;
    EXPECT_TRUE(StripFileImport::Paste(buffer, job, 2, 2, 1, 9));
    EXPECT_EQ(job.head(2).strip, 2);
    EXPECT_EQ(job.head(2).fieldCount, 5); // one trigger: the file's field count
    // The file's density 1.2 is stored as 120.
    EXPECT_EQ(job.field(2, 2).reference, 120);
    EXPECT_EQ(job.field(2, 2).colour, 1002);
    EXPECT_EQ(job.field(2, 2).spectrum.pointCount, 31);
    EXPECT_EQ(job.field(2, 3).colour, 1001); // from field 1
    // Field 3's colour comes from field 1, but it keeps its own solid field, as ResetField does.
    EXPECT_EQ(job.field(2, 3).solidField, 3);
    EXPECT_TRUE(StripFileImport::Paste(buffer, job, 1, 2, 2, 9));
    EXPECT_EQ(job.head(1).fieldCount, 9); // several triggers: the strip's own count
    StripFileImport::Buffer empty;
    // A buffer that was never loaded is refused.
    EXPECT_FALSE(StripFileImport::Paste(empty, job, 1, 2, 1, 9));
}

} // namespace
