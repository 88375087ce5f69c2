#pragma once

#include <QString>
#include <cstdint>

namespace tintor
{

// What the colour button of a panel shows as its text: nothing, "OK" in "Arial", or one glyph
// of the "Wingdings" font given by its character code (arrows up and down for the pre-alarm and
// the alarm).
enum class PanelMark : uint8_t {
    None = 0,
    Ok = 1,
    AlarmRising = 233,
    AlarmFalling = 234,
    PrealarmRising = 241,
    PrealarmFalling = 242,
};

// Colour of a panel's deviation box.
enum class DeviationTone : uint8_t { Silver, Amber, Red };

// One colour panel (unit u 1 to 16, head h 1 to 4) as the evaluation updates it. Implemented by the
// colour panels of the main screen; every call concerns one used slot and repaints only it.
class PanelReadingView
{
public:
    virtual ~PanelReadingView() = default;
    // The colour button takes the reading's display colour (red in the low byte).
    virtual void setPanelColour(int unit, int head, uint32_t colour) = 0;
    // The colour button's text.
    virtual void setPanelMark(int unit, int head, PanelMark mark) = 0;
    virtual void setPanelDeviationTone(int unit, int head, DeviationTone tone) = 0;
    // The deviation box's text, already formatted in the chosen deviation unit.
    virtual void setPanelDeviation(int unit, int head, const QString &text) = 0;
    // The reference edit's text as a whole number; the panel leaves the edit alone while reference
    // set-up is shown.
    virtual void setPanelReference(int unit, int head, int reference) = 0;
};

} // namespace tintor
