#pragma once

#include <functional>

class QAbstractButton;

namespace tintor
{

// Font size for a button caption: start from the current size and, while the caption is wider than
// the button minus 25 pixels and the size is above 8 points, take one point less.
// captionWidth(points) gives the caption's width in pixels at that size.
int FitCaptionPointSize(const std::function<int(int points)> &captionWidth, int buttonWidth, int startPoints);

// Applies the rule to a button's own font (used when captions change at run time).
void FitCaptionSize(QAbstractButton *button);

} // namespace tintor
