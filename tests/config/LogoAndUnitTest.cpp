/*
 * Checks the logo helpers and the paper length conversion. The logo helpers fit a picture into a
 * 240 by 130 box, scale it by area averaging, and write an uploaded picture as a bitmap. The paper
 * length conversion turns length text between millimetres and inches, using the given locale's
 * decimal separator.
 */
#include "ConfigTestSupport.h"
#include "LengthUnit.h"
#include "LogoPicture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace tintor;

TEST(Logo, FitsIntoTheBoxKeepingTheAspectRatio)
{
    // The factor comes from whichever side hits the box first. 480x260 halves to 240x130. 300x300
    // is bound by the height 130. 1000x100 is bound by the width, giving 240x24. 100x1000 is bound
    // by the height, giving 13x130. A zero side gives an empty size.
    EXPECT_EQ(logo::fittedSize({ 480, 260 }), QSize(240, 130));
    EXPECT_EQ(logo::fittedSize({ 300, 300 }), QSize(130, 130));
    EXPECT_EQ(logo::fittedSize({ 1000, 100 }), QSize(240, 24));
    EXPECT_EQ(logo::fittedSize({ 100, 1000 }), QSize(13, 130));
    EXPECT_EQ(logo::fittedSize({ 120, 65 }), QSize(240, 130)); // small pictures grow
    EXPECT_EQ(logo::fittedSize({ 0, 10 }), QSize());
}

TEST(Logo, AreaAveragingSharesBoundaryRowsAndRoundsHalvesUp)
{
    // Four columns of grey 0, 10, 20, 31 scaled to two: sx = 2, columns 0..2 and 2..3.
    QImage source(4, 1, QImage::Format_RGB888);
    const int greys[] = { 0, 10, 20, 31 };
    for (int x = 0; x < 4; ++x)
        source.setPixelColor(x, 0, QColor(greys[x], greys[x], greys[x]));
    // Besides the averages, the output keeps the source's RGB888 format.
    const QImage scaled = logo::scaleByAreaAveraging(source, { 2, 1 });
    ASSERT_EQ(scaled.size(), QSize(2, 1));
    EXPECT_EQ(qRed(scaled.pixel(0, 0)), 10); // (0 + 10 + 20) / 3
    EXPECT_EQ(qRed(scaled.pixel(1, 0)), 26); // (20 + 31) / 2 = 25.5 rounds up
    EXPECT_EQ(scaled.format(), QImage::Format_RGB888);
}

// A 480x260 JPEG goes in and a 240x130 BMP comes out at the target path.
TEST(Logo, UploadWritesA240By130Bitmap)
{
    test::TempHome home;
    QImage picture(480, 260, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 10));
    const QString source = home.file(QStringLiteral("logo.jpg"));
    ASSERT_TRUE(picture.save(source, "JPG"));
    const QString target = home.file(QStringLiteral("Imglogo.BMP"));
    ASSERT_TRUE(logo::uploadLogo(source, target));
    QImage written(target, "BMP");
    EXPECT_EQ(written.size(), QSize(240, 130));
}

// A text file with a picture extension is refused, and no target file is created.
TEST(Logo, FileThatIsNotAPictureIsRefused)
{
    test::TempHome home;
    const QString source = home.file(QStringLiteral("notes.bmp"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is text, not a picture");
    file.close();
    QString error;
    EXPECT_FALSE(logo::uploadLogo(source, home.file(QStringLiteral("Imglogo.BMP")), &error));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Imglogo.BMP"))));
}

TEST(LengthUnit, PaperLengthFollowsTheUnit)
{
    // 25.4 mm make an inch, so 254 mm are 10 inches. 100 mm give 3.937, shown with three decimals,
    // and 3.937 inches come back as 100. Whole results carry no decimals. Text that is not a
    // number, or empty text, gives a result that tests false.
    const QLocale c = QLocale::c();
    EXPECT_EQ(
        convertPaperLength(QStringLiteral("254"), LengthUnit::Mm, LengthUnit::Inch, c), QStringLiteral("10"));
    EXPECT_EQ(
        convertPaperLength(QStringLiteral("10"), LengthUnit::Inch, LengthUnit::Mm, c), QStringLiteral("254"));
    EXPECT_EQ(convertPaperLength(QStringLiteral("100"), LengthUnit::Mm, LengthUnit::Inch, c),
        QStringLiteral("3.937"));
    EXPECT_EQ(convertPaperLength(QStringLiteral("3.937"), LengthUnit::Inch, LengthUnit::Mm, c),
        QStringLiteral("100"));
    EXPECT_EQ(convertPaperLength(QStringLiteral("25400"), LengthUnit::Mm, LengthUnit::Inch, c),
        QStringLiteral("1000"));
    EXPECT_FALSE(convertPaperLength(QStringLiteral("abc"), LengthUnit::Mm, LengthUnit::Inch, c));
    EXPECT_FALSE(convertPaperLength(QString(), LengthUnit::Mm, LengthUnit::Inch, c));
}

TEST(LengthUnit, DecimalSeparatorOfTheLocale)
{
    // The German locale both writes and reads the comma as the decimal separator.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(convertPaperLength(QStringLiteral("100"), LengthUnit::Mm, LengthUnit::Inch, german),
        QStringLiteral("3,937"));
    EXPECT_EQ(convertPaperLength(QStringLiteral("3,937"), LengthUnit::Inch, LengthUnit::Mm, german),
        QStringLiteral("100"));
}
