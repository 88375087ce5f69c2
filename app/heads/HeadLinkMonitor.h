#pragma once

#include "EngineLimits.h"
#include "MeasurementPipeline.h"

#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

class HeadService;

// What the main screen shows of the head link: the device and link texts of the status line,
// which heads identified themselves, and how many measurement frames each head delivered.
// It counts frames by standing in front of the service's pipeline; it owns no widget.
class HeadLinkMonitor : private MeasurementPipeline
{
public:
    explicit HeadLinkMonitor(HeadService &service);
    ~HeadLinkMonitor() override;
    HeadLinkMonitor(const HeadLinkMonitor &) = delete;
    HeadLinkMonitor &operator=(const HeadLinkMonitor &) = delete;

    // Frames decoded for the head at position 0 to 3 since the start.
    std::int64_t frames(int position) const { return frames_.at(static_cast<size_t>(position)); }
    // Lines in the service pane (identification and other head messages).
    int serviceLines() const;
    bool headPresent(int position) const;
    // One line for the status area, e.g.
    // "Device 1 | Connected | Head 1: identified, 0 frames | Head 2: ... | 4 service lines".
    QString text(int headCount) const;

private:
    std::optional<int> BeginFrame(const MeasurementFrame &frame) override;
    bool RecordTableOpen() const override;
    void AppendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line) override;
    bool BuildCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading) override;
    void CompleteRecord(const PatchReading &reading, bool appended) override;
    void ComputeDisplayColour(PatchReading &reading) override;
    void HandOver(const PatchReading &reading) override;
    int RepeatLength() const override;

    HeadService &service_;
    MeasurementPipeline &next_;
    std::array<std::int64_t, HeadPositions> frames_ {};
};

} // namespace tintor
