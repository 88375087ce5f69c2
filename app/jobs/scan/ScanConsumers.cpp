/*
 * Hooks the scan's two reading consumers into the model's two consumer modes for as long as this
 * object lives.
 */
#include "ScanConsumers.h"

namespace tintor
{

ScanConsumers::ScanConsumers(MeasurementModel &model, ReferenceScan &scan)
    : model_(model)
    , recipe_(scan)
    , strip_(scan)
{
    model_.setConsumer(ConsumerMode::RecipeMeasuring, &recipe_);
    model_.setConsumer(ConsumerMode::StripScanActive, &strip_);
}

ScanConsumers::~ScanConsumers()
{
    // Both modes are cleared so the model keeps no pointer to these member consumers once they are
    // destroyed.
    model_.setConsumer(ConsumerMode::RecipeMeasuring, nullptr);
    model_.setConsumer(ConsumerMode::StripScanActive, nullptr);
}

} // namespace tintor
