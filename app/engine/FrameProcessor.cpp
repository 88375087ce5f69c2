#include "FrameProcessor.h"

#include "Colorimetry.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "MeasurementRecorder.h"
#include "PatchReading.h"

namespace tintor
{

FrameProcessor::FrameProcessor(MeasurementModel &model, QObject *parent)
    : QObject(parent)
    , model_(model)
{
}

bool FrameProcessor::frameReceived(const FrameCut &cut, std::string_view line, bool record)
{
    if (!cut.frame) {
        // Head, repeat counter, patch and channels were read: the frame synchronises its head's
        // repeat count and stores its patch before the step that reads the bad field drops it.
        if (cut.error == FrameError::BadTriggerIndex || cut.error == FrameError::BadReference) {
            MeasurementFrame partial = cut.readSoFar;
            if (cut.error == FrameError::BadTriggerIndex)
                partial.triggerIndex = 0;
            model_.BeginFrame(partial);
            emit frameCounted(partial.head);
        }
        return false; // a frame that does not decode is dropped without a word
    }
    const MeasurementFrame &frame = *cut.frame;
    const std::optional<int> stripPatch = model_.BeginFrame(frame);
    emit frameCounted(frame.head);
    if (!stripPatch)
        return false;
    const bool appended = record && recorder_ && recorder_->isOpen();
    if (appended)
        recorder_->appendRecord(frame, *stripPatch, line);
    PatchReading reading;
    if (!BuildReadingCurve(frame, *stripPatch, reading))
        return false;
    if (appended)
        recorder_->completeRecord(reading);
    reading.displayColour = DisplayColour(reading.curve);
    model_.HandOver(reading);
    return true;
}

} // namespace tintor
