/*
 * Declares EvaluationFigures, a PatchStatisticsSource that reads every answer on demand from a
 * MeasurementEvaluation and a MeasurementModel.
 */
#pragma once

#include "JobLog.h"

namespace tintor
{

class MeasurementEvaluation;
class MeasurementModel;

// The log's statistics of a patch as the measurement evaluation keeps them.
class EvaluationFigures final : public PatchStatisticsSource
{
public:
    EvaluationFigures(const MeasurementEvaluation &evaluation, const MeasurementModel &model)
        : evaluation_(evaluation)
        , model_(model)
    {
    }
    qint64 readingCount(int field, int head) const override;
    qint64 outOfAlarmCount(int field, int head) const override;
    double webMetres(int field, int head) const override;
    double meanDensity(int field, int head) const override;
    double densityVariance(int field, int head) const override;
    std::optional<Lab> measuredColour(int field, int head) const override;

private:
    // Both objects are held by reference, so they must outlive this one, and each call reports
    // their current state.
    const MeasurementEvaluation &evaluation_;
    const MeasurementModel &model_;
};

} // namespace tintor
