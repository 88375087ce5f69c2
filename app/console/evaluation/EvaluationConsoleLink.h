#pragma once

#include "ConsoleOutputs.h"
#include "ReferenceSpectrumStore.h"

namespace tintor
{

class MeasurementEvaluation;

// The measurement evaluation as the console reaches it: every recorded production reading, what
// the reference set-up of the colour panels reads about a field, and where it stores a reference.
// Every field's chart and statistics start afresh with the run (MeasurementEvaluation::prepareRun).
class EvaluationConsoleLink final : public ReadingSink,
                                    public FieldMeasurements,
                                    public ReferenceSpectrumStore
{
public:
    explicit EvaluationConsoleLink(MeasurementEvaluation &evaluation)
        : evaluation_(evaluation)
    {
    }

    void AddReading(const PatchReading &reading) override;

    bool hasMeasuredValues(int field, int head) const override;
    double lastDensity(int field, int head) const override;
    int currentSpectrum(int field, int head, std::array<int, SpectralPoints> &wavelength,
        std::array<double, SpectralPoints> &density) const override;

    void StoreReferenceSpectrum(int field, int head) override;

private:
    MeasurementEvaluation &evaluation_;
};

} // namespace tintor
