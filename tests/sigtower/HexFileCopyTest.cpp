// UsbCopyHexFile: hex text to a raw target in 512-byte blocks.
#include "sigtower.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace
{

class HexFileCopyTest : public ::testing::Test
{
protected:
    QString source(const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("image.hex"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    QString emptyTarget()
    {
        const QString path = dir.filePath(QStringLiteral("target.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        return path;
    }

    int copy(const QByteArray &text, int maximum = 0)
    {
        const QString from = source(text);
        const QString to = emptyTarget();
        return UsbCopyHexFile(
            QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), maximum);
    }

    QByteArray target() const
    {
        QFile file(dir.filePath(QStringLiteral("target.bin")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray block(std::vector<uint8_t> bytes, int blocks = 1)
    {
        bytes.resize(static_cast<size_t>(512 * blocks), 0);
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

    QTemporaryDir dir;
};

TEST_F(HexFileCopyTest, PairsAreSwappedAndTheLastBlockIsPadded)
{
    ASSERT_EQ(copy(":header line\n01 02 03 04\n0a 0B 0C\n"), 1);
    EXPECT_EQ(target(), block({ 0x02, 0x01, 0x04, 0x03, 0x0B, 0x0A, 0x00, 0x0C }));
}

TEST_F(HexFileCopyTest, FullBlocksAreWrittenAsTheyFill)
{
    // 300 pairs of "AB CD": 600 bytes, one full block and one padded.
    QByteArray text;
    for (int line = 0; line < 30; ++line)
        text += QByteArray("AB CD AB CD AB CD AB CD AB CD AB CD AB CD AB CD AB CD AB CD\n");
    ASSERT_EQ(copy(text), 1);
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 300; ++k) {
        bytes.push_back(0xCD);
        bytes.push_back(0xAB);
    }
    EXPECT_EQ(target(), block(bytes, 2));

    // Exactly one block: no padded block after it.
    ASSERT_EQ(copy(text, 256), 1);
    EXPECT_EQ(target().size(), 512);
}

TEST_F(HexFileCopyTest, TheMaximumStopsAfterThatManyPairs)
{
    ASSERT_EQ(copy("01 02 03 04 05 06\n07 08\n", 2), 1);
    EXPECT_EQ(target(), block({ 0x02, 0x01, 0x04, 0x03 }));
    ASSERT_EQ(copy("01 02 03 04 05 06\n07 08\n", -1), 1);
    EXPECT_EQ(target(), block({ 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07 }));
}

TEST_F(HexFileCopyTest, BadTextNeverWritesOutsideTheBlock)
{
    struct Case {
        const char *text;
        std::vector<uint8_t> bytes; // empty: nothing written
    };
    const Case cases[] = {
        // The last line without a line feed keeps its last value.
        { "01 02\n03 04", { 0x02, 0x01, 0x04, 0x03 } },
        { "01 02 03", { 0x02, 0x01, 0x00, 0x03 } },
        // A garbage line ends the copy.
        { "01 02\nxyz\n03 04\n", { 0x02, 0x01 } },
        // Odd digit counts: values are read at fixed places.
        { "1 2 3\n", { 0x00, 0x01 } },
        { "123 456\n", { 0x00, 0x12, 0x00, 0x06 } },
        { "F", { 0x00, 0x0F } },
        // Carriage returns and tabs are text.
        { "01\t02\r\n", { 0x02, 0x01 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(copy(QByteArray(c.text)), 1);
        EXPECT_EQ(target(), block(c.bytes));
    }
}

TEST_F(HexFileCopyTest, InputThatIsNotAHexFileIsAFailure)
{
    const QByteArray cases[] = {
        "",
        "\n",
        "header\nheader\n01 02\n", // a second header: no value before it
        "just some words\nof a letter\n",
        QByteArray("0\x01\x02\xff\xfe", 5), // binary bytes on a line that starts like a value
        QByteArray("01 02\n03\0 04\n", 13), // a NUL inside a line
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.toHex().toStdString());
        EXPECT_EQ(copy(text), 0);
        EXPECT_TRUE(target().isEmpty()); // no partly filled block of it is written
    }
    // A folder reads as nothing.
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray to = QFile::encodeName(emptyTarget());
    EXPECT_EQ(UsbCopyHexFile(folder.constData(), to.constData(), 0), 0);
}

TEST_F(HexFileCopyTest, LongLinesAreReadEightyCharactersAtATime)
{
    // 81 characters of values: the 80 first, then the rest as a line that starts with a digit.
    QByteArray line;
    for (int k = 0; k < 27; ++k)
        line += "11 ";
    line.chop(1); // 80 characters
    ASSERT_EQ(line.size(), 80);
    ASSERT_EQ(copy(line + "\n22 33\n"), 1);
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 13; ++k) {
        bytes.push_back(0x11);
        bytes.push_back(0x11);
    }
    bytes.push_back(0x00); // the 27th value has no partner on its line
    bytes.push_back(0x11);
    bytes.push_back(0x33);
    bytes.push_back(0x22);
    EXPECT_EQ(target(), block(bytes));
}

TEST_F(HexFileCopyTest, FilesThatCannotBeOpened)
{
    const QString from = source("01 02\n");
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("missing.bin")));
    const QByteArray folder = QFile::encodeName(dir.path());
    EXPECT_EQ(UsbCopyHexFile(missing.constData(), fromName.constData(), 0), 0);
    EXPECT_EQ(UsbCopyHexFile(fromName.constData(), missing.constData(), 0), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.bin"))));
    EXPECT_EQ(UsbCopyHexFile(fromName.constData(), folder.constData(), 0), 0);
    EXPECT_EQ(UsbCopyHexFile(nullptr, fromName.constData(), 0), 0);
    EXPECT_EQ(UsbCopyHexFile(fromName.constData(), nullptr, 0), 0);
}

TEST_F(HexFileCopyTest, ATargetInUseElsewhereIsNotWritten)
{
    const QByteArray from = QFile::encodeName(source("01 02\n"));
    const QByteArray to = QFile::encodeName(emptyTarget());
    const int holder = ::open(to.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(UsbCopyHexFile(from.constData(), to.constData(), 0), 0);
    EXPECT_TRUE(target().isEmpty());
    ::close(holder);
    EXPECT_EQ(UsbCopyHexFile(from.constData(), to.constData(), 0), 1);
    EXPECT_EQ(target(), block({ 0x02, 0x01 }));
}

TEST_F(HexFileCopyTest, AFullTargetIsAFailure)
{
    const QByteArray text = "01 02\n";
    const QByteArray from = QFile::encodeName(source(text));
    EXPECT_EQ(UsbCopyHexFile(from.constData(), "/dev/full", 0), 0);
}

} // namespace
