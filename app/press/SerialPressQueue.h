#pragma once

#include <QByteArray>

namespace tintor
{

// Where the serial press output takes its result lines (the press-control window's send
// queue). The serial output adds the line ending and paces the lines out.
class SerialPressQueue
{
public:
    virtual ~SerialPressQueue() = default;
    virtual void appendPressLine(const QByteArray &line) = 0;
};

} // namespace tintor
