#pragma once

namespace tintor
{

// The recipe editor's reference measuring as RegisterFieldColour drives it. Implemented by the
// recipe editor (reference scan).
class ReferenceMeasuring
{
public:
    virtual ~ReferenceMeasuring() = default;
    // Every patch of the scan has more than one reading.
    virtual bool everyPatchHasSeveralReadings() const = 0;
    // Ends the reference measuring (the scan is complete).
    virtual void finishReferenceMeasuring() = 0;
    // One more reading of the field counted for the reference measuring.
    virtual void countReferenceReading(int head, int field) = 0;
    // Redraw the head's reference marks in the editor.
    virtual void redrawReferenceMarks(int head) = 0;
};

} // namespace tintor
