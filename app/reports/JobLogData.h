#pragma once

#include "ColourQuality.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace tintor
{

// Cells of a references row and of a statistics row (the last is read by the report only).
inline constexpr int ReferenceCells = 10;
inline constexpr int MeasureCells = 15;

// One grid of the log screen: its header row and its data rows.
struct LogGrid {
    QStringList header;
    QList<QStringList> rows;
};

// The colour figures of one patch beside its density statistics.
struct PatchQualityRow {
    int head = 0;
    int field = 0;
    qint64 count = 0; // readings compared with the reference
    double meanDeltaEab = 0;
    double meanDeltaE00 = 0;
    double maxDeltaE00 = 0;
    bool solid = true; // the ISO tolerances apply to solids only
    SolidTolerances limits;
    double deviationShare = 0;
    double variationShare = 0;
    std::optional<Capability> capability;
};

// Everything the exports and the printed report of a job are made of: a copy of the log screen's
// grids and the job's identification, taken on the user-interface thread and handed to the export.
struct JobLogData {
    QString jobName;
    QString jobCode;
    QString date;
    QString company; // report header text
    QImage logo; // the customer's logo for the title band; null: none uploaded
    QString totalDistance;
    std::array<QString, 5> memoCaptions {};
    std::array<QString, 5> memoValues {};
    LogGrid references; // sgRef
    LogGrid measures; // sgColors (15 cells a row; 14 is read by the report only)
    LogGrid events;
    LogGrid alarms;
    LogGrid settings;
    QList<uint32_t> swatches; // display colour of each measures row (red in the low byte)
    QList<PatchQualityRow> quality; // one per measures row
    // Sub-reports of the printout; the exported PDF has all of them.
    bool printEvents = true;
    bool printSettings = true;
    bool printAlarms = true;
};

// The rows of the CSV file: the measures rows with an ink number (header included), then the
// event, alarm and settings rows with a number (headers included).
QList<QStringList> CsvRows(const JobLogData &data);

} // namespace tintor
