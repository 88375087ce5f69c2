/*
 * Builds the same status text as HeadLinkMonitor, but counts frames from
 * FrameProcessor::frameCounted instead of standing in the pipeline. It also adds the protocol's
 * dropped-frame count. The counts only grow; nothing here resets them.
 */
#include "HeadLinkStatusLine.h"

#include "HeadService.h"

#include <QStringList>
#include <algorithm>

namespace tintor
{

HeadLinkStatusLine::HeadLinkStatusLine(HeadService &service, QObject *parent)
    : QObject(parent)
    , service_(service)
{
    connect(&service_.frames(), &FrameProcessor::frameCounted, this, &HeadLinkStatusLine::countFrame);
}

void HeadLinkStatusLine::countFrame(int position)
{
    // Positions outside the array are ignored, so a bad signal argument cannot index past frames_.
    if (position >= 0 && position < HeadPositions)
        ++frames_[static_cast<size_t>(position)];
}

int HeadLinkStatusLine::serviceLines() const
{
    return service_.protocol().ServiceMemo().count();
}

std::int64_t HeadLinkStatusLine::droppedFrames() const
{
    return service_.protocol().droppedFrames();
}

bool HeadLinkStatusLine::headPresent(int position) const
{
    return service_.protocol().headPresent(position);
}

QString HeadLinkStatusLine::text(int headCount) const
{
    const QString notConnected = HeadLink::deviceText(0);
    QStringList parts;
    const QString device = service_.status().text(ServiceStatusBar::Device);
    if (!device.isEmpty() && device != notConnected)
        parts.append(device);
    // The link panel keeps its last text after the link is lost; the link itself tells the truth.
    const QString link = service_.status().text(ServiceStatusBar::Link);
    // When the link is down the fallback is deviceText(0), which is why the device part skips that
    // same text: "Not connected!" then appears only once.
    parts.append(service_.link().connected() && !link.isEmpty() ? link : notConnected);
    const int heads = std::clamp(headCount, 0, HeadPositions);
    for (int position = 0; position < heads; ++position)
        parts.append(QStringLiteral("Head %1: %2%3 frames")
                         .arg(position + 1)
                         .arg(headPresent(position) ? QStringLiteral("identified, ") : QString())
                         .arg(frames(position)));
    parts.append(QStringLiteral("%1 service lines").arg(serviceLines()));
    // Fed by dispatchLine, which counts 'T' lines of the wrong length and full-length 'T' lines
    // that do not cut into a frame.
    parts.append(QStringLiteral("%1 frames dropped").arg(droppedFrames()));
    return parts.join(QStringLiteral(" | "));
}

} // namespace tintor
