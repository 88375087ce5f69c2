#pragma once

#include "JobLogData.h"
#include "JobRecipe.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tintor
{

// The texts of the log screen's reference and statistics rows.

// Name of a filter code: "Cyan", "Magenta", "Yellow", "Black" or the wavelength ("470 nm").
QString FilterName(int filterCode);

// Whether field f of head h is a halftone patch (its solid is another field).
bool IsHalftone(const JobRecipe &job, int head, int field);

// The references row of a patch (10 cells; the swatch cell 0 is empty).
QStringList ReferenceRow(const JobRecipe &job, int head, int field);

// The descriptive cells 0 to 5 and 13 of a statistics row (15 cells, the rest empty).
// customStripText: the text shown for the custom strip (101).
QStringList MeasuresRow(const JobRecipe &job, int head, int field, const QString &customStripText);

// What the statistics cells of one patch are made of.
struct PatchFigures {
    qint64 count = 0;
    double webMetres = 0; // web length measured
    qint64 outOfAlarm = 0;
    double outOfAlarmMetres = 0;
    double mean = 0; // density
    double deviation = 0; // standard deviation of the density
    bool customStrip = false;
    bool halftone = false;
    std::optional<double> solidMean; // the related solid's average (halftone only)
    bool inch = false; // lengths in feet
};

// "0.0 m", or with the inch unit the length in feet "0.0 ft".
QString WebLengthText(double metres, bool inch);

// Writes the statistics cells 6 to 12 and the hidden out-of-alarm web length 14 into the row.
void WriteStatistics(QStringList &row, const PatchFigures &figures);

} // namespace tintor
