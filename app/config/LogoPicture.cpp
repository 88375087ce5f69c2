/*
 * Fits any picture into the 240 x 130 logo box and writes it as a bitmap, and draws the built-in
 * logo used when none is chosen. uploadLogo reads the file, computes the fitted size with
 * fittedSize, then resamples with scaleByAreaAveraging, which averages the block of source pixels
 * under each target pixel. The bitmap goes through QSaveFile, so the target file is replaced only
 * when the whole write has succeeded. defaultLogo needs none of the other functions.
 */
#include "LogoPicture.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace tintor::logo
{

namespace
{

// Halves round up.
int roundHalfUp(float value)
{
    // floor(value + 0.5) sends exact halves upward: 2.5 gives 3 and -2.5 gives -2, unlike
    // std::round, which gives -3.
    return static_cast<int>(std::floor(value + 0.5f));
}

} // namespace

QSize fittedSize(QSize source)
{
    // A zero or negative side gives an empty size; scaleByAreaAveraging then returns a null image
    // for it.
    if (source.width() <= 0 || source.height() <= 0)
        return {};
    const float width = static_cast<float>(source.width());
    const float height = static_cast<float>(source.height());
    const float box = static_cast<float>(boxWidth) / static_cast<float>(boxHeight);
    // The side that meets the box first sets the factor. Small pictures are enlarged as well.
    // Example: 480 x 130 has ratio 3.69 > 1.846, so factor 240 / 480 = 0.5 gives 240 x 65. 100 x
    // 200 has ratio 0.5, so factor 130 / 200 = 0.65 gives 65 x 130.
    const float factor = width / height <= box ? static_cast<float>(boxHeight) / height
                                               : static_cast<float>(boxWidth) / width;
    // The lower bound of 1 keeps very thin pictures visible: 10000 x 1 has factor 0.024, its
    // height rounds to 0 and becomes 1.
    return { std::max(1, roundHalfUp(width * factor)), std::max(1, roundHalfUp(height * factor)) };
}

QImage scaleByAreaAveraging(const QImage &source, QSize target)
{
    if (source.isNull() || target.isEmpty())
        return {};
    // RGB888 stores three bytes per pixel in red, green, blue order, which the 3 * x indexing
    // below depends on; any alpha channel is dropped.
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    QImage out(target, QImage::Format_RGB888);
    const int sourceWidth = src.width();
    const int sourceHeight = src.height();
    // Source pixels per target pixel on each axis. They are below 1 when the picture is enlarged,
    // so one source row can then feed several target rows.
    const float sy = static_cast<float>(sourceHeight) / static_cast<float>(target.height());
    const float sx = static_cast<float>(sourceWidth) / static_cast<float>(target.width());

    float y0 = 0.0f;
    for (int row = 0; row < target.height(); ++row) {
        // The window end is capped at the last valid index (height - 1), not at the height, so the
        // rounded end row always exists.
        const float y1 = std::min(y0 + sy, static_cast<float>(sourceHeight - 1));
        const int firstRow = std::clamp(roundHalfUp(y0), 0, sourceHeight - 1);
        // lastRow is clamped to at least firstRow, so each window holds at least one row. Because
        // the next y0 is this y1, the rounded boundary row is averaged into both neighbours.
        // Example: height 4 to 2 gives sy = 2; target row 0 covers rows 0..2 and target row 1
        // covers rows 2..3.
        const int lastRow = std::clamp(roundHalfUp(y1), firstRow, sourceHeight - 1);
        uchar *outLine = out.scanLine(row);
        float x0 = 0.0f;
        for (int column = 0; column < target.width(); ++column) {
            const float x1 = std::min(x0 + sx, static_cast<float>(sourceWidth - 1));
            const int firstColumn = std::clamp(roundHalfUp(x0), 0, sourceWidth - 1);
            const int lastColumn = std::clamp(roundHalfUp(x1), firstColumn, sourceWidth - 1);
            // Sums of byte values over a block; 64-bit totals leave room for any block size.
            long long red = 0;
            long long green = 0;
            long long blue = 0;
            for (int y = firstRow; y <= lastRow; ++y) {
                const uchar *line = src.constScanLine(y);
                for (int x = firstColumn; x <= lastColumn; ++x) {
                    red += line[3 * x];
                    green += line[3 * x + 1];
                    blue += line[3 * x + 2];
                }
            }
            // count is at least 1 because each window has at least one row and one column, so the
            // division is always defined.
            const float count = static_cast<float>((lastRow - firstRow + 1) * (lastColumn - firstColumn + 1));
            // A mean of byte values never exceeds 255, so the rounded result fits the byte it is
            // stored in.
            outLine[3 * column] = static_cast<uchar>(roundHalfUp(static_cast<float>(red) / count));
            outLine[3 * column + 1] = static_cast<uchar>(roundHalfUp(static_cast<float>(green) / count));
            outLine[3 * column + 2] = static_cast<uchar>(roundHalfUp(static_cast<float>(blue) / count));
            x0 = x1;
        }
        y0 = y1;
    }
    return out;
}

bool uploadLogo(const QString &pictureFile, const QString &targetFile, QString *error)
{
    // On a read failure the reader's own reason text is handed back through error when a pointer
    // is given.
    QImageReader reader(pictureFile);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    const QImage scaled = scaleByAreaAveraging(picture, fittedSize(picture.size()));
    QSaveFile file(targetFile);
    // Open, save and commit run in that order and stop at the first failure; QSaveFile writes to a
    // temporary file and only commit replaces targetFile, so a failed upload leaves any earlier
    // logo file as it was.
    if (!file.open(QIODevice::WriteOnly) || !scaled.save(&file, "BMP") || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QImage defaultLogo()
{
    // White box of the full logo size; four coloured bars of 44 x 20 pixels start at x = 20, 72,
    // 124 and 176 on y = 90, under a text in the top 70-pixel band.
    QImage image(boxWidth, boxHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor inks[]
        = { QColor(0, 160, 227), QColor(228, 0, 124), QColor(255, 237, 0), QColor(30, 30, 30) };
    for (int i = 0; i < 4; ++i)
        painter.fillRect(20 + i * 52, 90, 44, 20, inks[i]);
    painter.setPen(QColor(0, 0, 96));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 10, boxWidth, 70), Qt::AlignCenter, QStringLiteral("Tintor"));
    return image;
}

} // namespace tintor::logo
