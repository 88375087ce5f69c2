/*
 * Collects the head link status for the main screen by placing itself in front of the protocol's
 * measurement pipeline. The constructor takes the service's current pipeline as next_ and installs
 * itself; the destructor puts next_ back. Every pipeline call is passed to next_ unchanged, and
 * BeginFrame also counts frames per head. Because each destructor restores the pipeline it found,
 * stacked monitors must be destroyed in the reverse order of their creation.
 */
#include "HeadLinkMonitor.h"

#include "HeadService.h"
#include "MeasurementFrame.h"

#include <QStringList>
#include <algorithm>

namespace tintor
{

HeadLinkMonitor::HeadLinkMonitor(HeadService &service)
    : service_(service)
    , next_(service.pipeline())
{
    service_.protocol().setPipeline(this);
}

HeadLinkMonitor::~HeadLinkMonitor()
{
    service_.protocol().setPipeline(&next_);
}

int HeadLinkMonitor::serviceLines() const
{
    return service_.protocol().ServiceMemo().count();
}

bool HeadLinkMonitor::headPresent(int position) const
{
    return service_.protocol().headPresent(position);
}

// Example: device panel "Device 1", link up with panel "Connected", headCount 2, head 0 present
// with 5 frames, head 1 absent with none, and 4 service lines give "Device 1 | Connected | Head 1:
// identified, 5 frames | Head 2: 0 frames | 4 service lines".
QString HeadLinkMonitor::text(int headCount) const
{
    const QString notConnected = HeadLink::deviceText(0);
    QStringList parts;
    const QString device = service_.status().text(ServiceStatusBar::Device);
    if (!device.isEmpty() && device != notConnected)
        parts.append(device);
    // The link panel keeps its last text after the link is lost; the link itself tells the truth.
    const QString link = service_.status().text(ServiceStatusBar::Link);
    parts.append(service_.link().connected() && !link.isEmpty() ? link : notConnected);
    // Clamping keeps frames(), which uses at(), inside the array.
    const int heads = std::clamp(headCount, 0, HeadPositions);
    for (int position = 0; position < heads; ++position)
        parts.append(QStringLiteral("Head %1: %2%3 frames")
                .arg(position + 1)
                .arg(headPresent(position) ? QStringLiteral("identified, ") : QString())
                .arg(frames(position)));
    parts.append(QStringLiteral("%1 service lines").arg(serviceLines()));
    return parts.join(QStringLiteral(" | "));
}

std::optional<int> HeadLinkMonitor::BeginFrame(const MeasurementFrame &frame)
{
    // A frame whose head lies outside the positions is still forwarded, just not counted.
    if (frame.head >= 0 && frame.head < HeadPositions)
        ++frames_[static_cast<size_t>(frame.head)];
    return next_.BeginFrame(frame);
}

bool HeadLinkMonitor::RecordTableOpen() const
{
    return next_.RecordTableOpen();
}

void HeadLinkMonitor::AppendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line)
{
    next_.AppendRecord(frame, stripPatch, line);
}

bool HeadLinkMonitor::BuildCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading)
{
    return next_.BuildCurve(frame, stripPatch, reading);
}

void HeadLinkMonitor::CompleteRecord(const PatchReading &reading, bool appended)
{
    next_.CompleteRecord(reading, appended);
}

void HeadLinkMonitor::ComputeDisplayColour(PatchReading &reading)
{
    next_.ComputeDisplayColour(reading);
}

void HeadLinkMonitor::HandOver(const PatchReading &reading)
{
    next_.HandOver(reading);
}

int HeadLinkMonitor::RepeatLength() const
{
    return next_.RepeatLength();
}

} // namespace tintor
