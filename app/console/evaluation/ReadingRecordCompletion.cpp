/*
 * Passes the evaluated reading's result on to the job's measurement table, completing its record.
 */
#include "ReadingRecordCompletion.h"

#include "MeasurementTable.h"

namespace tintor
{

void MeasurementTableCompletion::CompleteMeasurement(
    double measured, double reference, int alarm, int prealarm)
{
    table_.CompleteMeasurement(measured, reference, alarm, prealarm);
}

} // namespace tintor
