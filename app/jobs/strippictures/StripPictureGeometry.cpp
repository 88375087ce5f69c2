/*
 * Computes the pixel layout of the strip pictures: where each head's picture sits, how tall a
 * field is, which boxes the coloured fields fill, how far the image may scroll and when its arrows
 * show, how a label is fitted and where a preview box lies. The functions share no state.
 * FieldBoxes builds on FieldHeight, ImageHeight and DrawnHeight, and FieldAt maps an image y back
 * to a field from a field height.
 */
#include "StripPictureGeometry.h"

#include <algorithm>
#include <cmath>

namespace tintor
{

namespace StripPictureGeometry
{

std::vector<int> PanelPlaces(int headCount)
{
    // Head counts outside 1..4 get an empty list, so no picture is placed.
    switch (headCount) {
    case 1:
        return { 214 };
    case 2:
        return { 159, 269 };
    case 3:
        return { 132, 214, 296 };
    case 4:
        return { 116, 181, 247, 312 };
    default:
        return {};
    }
}

double FieldHeight(int fieldCount, int minlength)
{
    if (fieldCount <= 0)
        return 0.0;
    // With 10 fields, 483 / 10 = 48.3 beats a Minlength of 20 and the fields fill the window; with
    // 40 fields, 483 / 40 = 12.075 loses and each field is 20 pixels, so the image must scroll.
    return std::max(double(WindowHeight) / fieldCount, double(minlength));
}

int DrawnHeight(int fieldCount, int minlength)
{
    return std::max(WindowHeight, minlength * fieldCount);
}

int ScrolledTop(int imageTop, int by, int drawnHeight, int imageHeight)
{
    const int lowest = BottomTop(imageHeight);
    const int highest = std::max(lowest, drawnHeight - imageHeight);
    // With Minlength 20 and 40 fields the image is 1280 and the drawn height 800, so the top stays
    // between -797 (image bottom in view) and -480 (top of the drawn fields in view).
    return std::clamp(imageTop + by, lowest, highest);
}

std::vector<Box> FieldBoxes(const std::array<int, PatchSlots> &colours,
    const std::array<int, PatchSlots> &solidFields, int fieldCount, int minlength)
{
    std::vector<Box> boxes;
    // The clamp keeps the field loops inside the 64 entries of colours and solidFields.
    const int n = std::clamp(fieldCount, 0, 64);
    const double r = FieldHeight(n, minlength);
    const int h = ImageHeight(minlength);
    const int drawn = DrawnHeight(n, minlength);
    int i = 0;
    // This counts coloured fields among all 64 slots, not only the first n.
    int coloured = 0;
    for (int k = 1; k <= 64; ++k)
        if (colours[k - 1] != -1)
            ++coloured;
    for (int k = 1; k <= n; ++k) {
        if (colours[k - 1] == -1)
            continue;
        ++i;
        Box b;
        b.field = k;
        // Uncoloured fields leave no gap: i counts boxes placed, and both edges are rounded from i
        // x r, so adjacent boxes share an edge; with r 48.3 and h 1280, box 2 spans 1183 to 1232.
        b.top = h - int(std::lround(i * r));
        b.bottom = h - int(std::lround((i - 1) * r));
        b.hatched = solidFields[k - 1] != k;
        boxes.push_back(b);
    }
    if (coloured == 64 && !boxes.empty())
        boxes.back().top = h - drawn;
    return boxes;
}

int FieldAt(int imageHeight, int y, double fieldHeight)
{
    if (fieldHeight <= 0.0)
        return 0;
    // Counts from the image's bottom: with image 1280 and field height 20, y 1275 gives
    // trunc(0.25) + 1 = 1. The result is not clamped to the field count.
    return int(std::trunc((imageHeight - y) / fieldHeight)) + 1;
}

Arrows ArrowsFor(int imageTop, int drawnHeight, int imageHeight)
{
    Arrows a;
    a.up = imageTop < drawnHeight - imageHeight;
    // True while the image's bottom lies below the window's bottom.
    a.down = WindowHeight - imageTop < imageHeight;
    return a;
}

LabelFit FitLabel(const QString &text, const TextMeasure &measure)
{
    LabelFit fit { text, 12 };
    while (fit.points > 8 && !measure.fits(fit.text, fit.points))
        --fit.points;
    // Each round drops three characters and adds "..", a net loss of one; the loop stops at two
    // characters even if the text still does not fit.
    while (!measure.fits(fit.text, fit.points) && fit.text.size() > 2) {
        fit.text.chop(std::min<qsizetype>(3, fit.text.size()));
        fit.text += QStringLiteral("..");
    }
    return fit;
}

Box PreviewBox(int k, int fieldCount)
{
    Box b;
    b.field = k;
    if (fieldCount <= 0)
        return b;
    const double step = 560.0 / fieldCount;
    // Field 1 lands at the bottom: with 3 fields the step is 186.67 and field 1 spans 373 to 560.
    b.top = int(std::lround(step * (fieldCount - k)));
    b.bottom = std::min(560, int(std::lround(step * (fieldCount - k + 1))));
    return b;
}

} // namespace StripPictureGeometry

} // namespace tintor
