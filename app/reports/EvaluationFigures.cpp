/*
 * Answers the job log's patch questions from a MeasurementEvaluation, passing field and head
 * through in that order. Only the web length needs the model's distance unit, and the measured
 * colour is converted from the current spectrum to Lab.
 */
#include "EvaluationFigures.h"

#include "MeasurementEvaluation.h"
#include "MeasurementModel.h"

namespace tintor
{

qint64 EvaluationFigures::readingCount(int field, int head) const
{
    return evaluation_.history(field, head).size();
}

qint64 EvaluationFigures::outOfAlarmCount(int field, int head) const
{
    return evaluation_.deviationCount(field, head);
}

double EvaluationFigures::webMetres(int field, int head) const
{
    const DensityHistory &history = evaluation_.history(field, head);
    // With fewer than two readings there is no span to measure, so the length is 0.
    if (history.size() < 2)
        return 0;
    const double span
        = static_cast<double>(history.at(history.size() - 1).distance) - history.first().distance;
    // The distances are taken as metres when the model's unit is Metre; otherwise they are divided
    // by 3.28084, the number of feet in a metre.
    return model_.unit == DistanceUnit::Metre ? span : span / 3.28084;
}

double EvaluationFigures::meanDensity(int field, int head) const
{
    return evaluation_.statistics(field, head).mean;
}

double EvaluationFigures::densityVariance(int field, int head) const
{
    return evaluation_.statistics(field, head).variance;
}

std::optional<Lab> EvaluationFigures::measuredColour(int field, int head) const
{
    if (!evaluation_.hasCurrentSpectrum(field, head))
        return std::nullopt;
    return CurveToLab(evaluation_.currentSpectrum(field, head));
}

} // namespace tintor
