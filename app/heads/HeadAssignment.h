#pragma once

#include "EngineLimits.h"

#include <QString>
#include <array>

namespace tintor
{

// "heads.ini" in the program folder: section "Settings", keys "Head0".."Head3", each the serial
// of the head that belongs at that position. A missing key reads as "-1".
class HeadAssignment
{
public:
    std::array<QString, HeadPositions> serial { QStringLiteral("-1"), QStringLiteral("-1"),
        QStringLiteral("-1"), QStringLiteral("-1") };

    // heads.ini in the program folder ($TINTOR_HOME).
    static QString defaultPath();

    // LoadHeadAssignment: reads the four keys; a missing file gives "-1" everywhere.
    static HeadAssignment LoadHeadAssignment(const QString &path = defaultPath());
    // SaveHeadAssignment: writes all four keys. False when the file cannot be written.
    bool SaveHeadAssignment(const QString &path = defaultPath()) const;

    // Position 0..3 whose stored serial equals the given one (both trimmed; first match), or -1.
    int positionOf(const QString &serialText) const;
};

} // namespace tintor
