/*
 * Fills one measurement record in two steps per frame. appendRecord takes the head, the model's
 * current web position, the patch and the channels. completeRecord adds the visual density and
 * hands the record to the table, with the started flag pairing each completion with one append
 * before it.
 */
#include "MeasurementTableRecorder.h"

#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "MeasurementTable.h"
#include "PatchReading.h"

namespace tintor
{

bool MeasurementTableRecorder::isOpen() const
{
    return table_.isOpen();
}

void MeasurementTableRecorder::appendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view)
{
    record_ = MeasurementRecord {};
    record_.mk = static_cast<int16_t>(frame.head);
    record_.bogenNr = model_.counters.webPosition;
    record_.feldNr = static_cast<int16_t>(stripPatch);
    for (int c = 0; c < MeasurementRecord::Channels; ++c)
        record_.channel[c] = frame.channels[c];
    record_.ref = frame.reference;
    record_.speed = frame.speed;
    started_ = true;
}

void MeasurementTableRecorder::completeRecord(const PatchReading &reading)
{
    // A completion with no append since the last completion is ignored, so a record is never taken
    // twice.
    if (!started_)
        return;
    started_ = false;
    record_.black = reading.visualDensity;
    table_.AppendMeasurement(record_);
}

} // namespace tintor
