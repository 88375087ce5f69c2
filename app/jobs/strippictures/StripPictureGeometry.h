#pragma once

#include "EngineLimits.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace tintor
{

// Geometry of the recipe editor's strip pictures: one 57-pixel-wide picture per head, field 1 at the
// bottom, a 483-pixel visible window over an image of 64 x Minlength pixels.
namespace StripPictureGeometry
{

inline constexpr int PictureWidth = 57;
inline constexpr int PanelHeight = 485;
inline constexpr int WindowHeight = 483;
inline constexpr int PanelColour = 15059401; // RGB 201, 201, 229 with red in the low byte
inline constexpr int DefaultMinlength = 20;

// Left edges of the pictures (pixels from the left of the stripes panel) for 1..4 configured heads.
std::vector<int> PanelPlaces(int headCount);

// Height of one field: the larger of 483 / n and Minlength (not rounded); 0 without fields.
double FieldHeight(int fieldCount, int minlength);
// Height the fields take: the larger of 483 and Minlength x n.
int DrawnHeight(int fieldCount, int minlength);
inline int ImageHeight(int minlength)
{
    return 64 * minlength;
}

struct Box {
    int field = 0;
    int top = 0; // y in image pixels, 0 = top of the image
    int bottom = 0;
    bool hatched = false; // halftone field: its solid field is another field
};

// Boxes of the coloured fields (colour != -1) among 1..n, stacked from the image's bottom.
// colours/solidFields are indexed by field - 1 (64 entries).
std::vector<Box> FieldBoxes(const std::array<int, PatchSlots> &colours,
    const std::array<int, PatchSlots> &solidFields, int fieldCount, int minlength);

// The field under image y (1-based), or 0 when the field height is 0.
int FieldAt(int imageHeight, int y, double fieldHeight);

struct Arrows {
    bool up = false;
    bool down = false;
};
// Scroll arrows of a picture whose image top is at imageTop (0 or negative) in its window.
Arrows ArrowsFor(int imageTop, int drawnHeight, int imageHeight);
// Image top that shows the image's bottom in the window.
inline int BottomTop(int imageHeight)
{
    return WindowHeight - imageHeight;
}
// Image top after an arrow moved the picture by `by` pixels (positive: the up arrow, towards the
// strip's last fields), kept between the image's bottom and the top of the drawn fields.
int ScrolledTop(int imageTop, int by, int drawnHeight, int imageHeight);

// A strip label's text and point size: 12 points shrunk one at a time down to 8 until the text fits,
// then the last three characters replaced by ".." until it fits. fits(text, points) measures.
struct LabelFit {
    QString text;
    int points = 12;
};
class TextMeasure
{
public:
    virtual ~TextMeasure() = default;
    virtual bool fits(const QString &text, int points) const = 0;
};
LabelFit FitLabel(const QString &text, const TextMeasure &measure);

// Preview box of field k (1..n) in the 65 x 560 import preview.
Box PreviewBox(int k, int fieldCount);

} // namespace StripPictureGeometry

} // namespace tintor
