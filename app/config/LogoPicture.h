#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tintor
{

// The customer logo of the reports: any picture is fitted into a 240 x 130 box keeping its
// aspect ratio and scaled by area averaging, then kept as "Imglogo.BMP" in the program folder.
namespace logo
{

inline constexpr int boxWidth = 240;
inline constexpr int boxHeight = 130;

// Target size of a source picture: factor 130 / height when width / height <= 240 / 130, else
// 240 / width (single precision); each dimension rounded. An empty source gives an empty size.
QSize fittedSize(QSize source);

// Area averaging: each target pixel is the rounded mean of the source rows and columns it
// covers; neighbouring target pixels share their boundary source row or column. The result is
// a 24-bit picture.
QImage scaleByAreaAveraging(const QImage &source, QSize target);

// Loads a picture file, fits and scales it and writes it as a bitmap to `targetFile`. False
// (with a reason) when the file is not a picture or the bitmap cannot be written.
bool uploadLogo(const QString &pictureFile, const QString &targetFile, QString *error = nullptr);

// The built-in logo shown when none is chosen (240 x 130).
QImage defaultLogo();

} // namespace logo
} // namespace tintor
