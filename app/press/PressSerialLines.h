#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace tintor
{

// One ink-control value the press reports over the serial line.
struct PressValueReport {
    int kind = 0; // 1 anilox, 2 cylinder, 3 viscosity
    int digit = 0; // side or position digit
    int value = 0;
    int colour = 0; // colour unit number
    bool operator==(const PressValueReport &) const = default;
};

// A line received from the press, line feed included.
struct PressLine {
    enum class Kind {
        Connect, // asks which heads are connected
        Value, // an ink-control value
        Invalid, // names a value but does not have its form
        Other, // none of the press's words
    };
    Kind kind = Kind::Other;
    PressValueReport value;
    QString reason; // why an invalid line is ignored
};

// Sorts a received line: "CONNECT" anywhere asks for the heads; otherwise "ANI", "CYL" or "VIS"
// (looked for in this order) is a value line of exactly 15 characters with its line end, such as
// "ANI 05 1 0123\r\n": characters 5-6 the colour, 8 the digit, 10-13 the value, all decimal.
PressLine ParsePressLine(const QByteArray &line);

// The answer to "CONNECT": "CONNECTED " and one 1 or 0 per head 1 to 4, then CR LF.
QByteArray ConnectedAnswer(const std::array<bool, 4> &headsConnected);

} // namespace tintor
