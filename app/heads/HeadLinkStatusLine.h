#pragma once

#include "EngineLimits.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

class HeadService;

// What the main screen shows of the head link: the device and link texts of the status line,
// which heads identified themselves, how many measurement frames each head delivered (counted
// from the frame processing's signal) and how many frames the protocol dropped. It owns no widget.
class HeadLinkStatusLine : public QObject
{
    Q_OBJECT
public:
    explicit HeadLinkStatusLine(HeadService &service, QObject *parent = nullptr);

    // Frames counted for the head at position 0 to 3 since the start.
    std::int64_t frames(int position) const { return frames_.at(static_cast<size_t>(position)); }
    // Lines in the service pane (identification and other head messages).
    int serviceLines() const;
    // Lines that began like a measurement frame but were none (see HeadProtocol::droppedFrames).
    std::int64_t droppedFrames() const;
    bool headPresent(int position) const;
    // One line for the status area, e.g.
    // "Device 1 | Connected | Head 1: identified, 0 frames | Head 2: ... | 4 service lines |
    // 0 frames dropped".
    QString text(int headCount) const;

private:
    void countFrame(int position);

    HeadService &service_;
    std::array<std::int64_t, HeadPositions> frames_ {};
};

} // namespace tintor
