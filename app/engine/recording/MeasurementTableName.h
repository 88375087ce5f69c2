#pragma once

#include <QString>

namespace tintor
{

// File name of a job's measurement table: the job code without an ending ".DB" (any case), every
// character other than an ASCII letter or digit replaced by '_', then ".DB".
QString CleanMeasurementTableName(const QString &name);

} // namespace tintor
