#pragma once

#include "JobLogData.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace tintor
{

// The printed job report on A4: statistics (title, memos and the references of every patch),
// measurements (density statistics and colour quality of every patch), events, settings and
// alarms. Drawn with a painter on any paged device: the PDF writer for the exported copy, the
// printer for paper and the preview.
struct JobReportOptions {
    bool allParts = false; // the export has every part regardless of the printing options
    QString printedAt; // footer date and time
    const std::atomic_bool *cancel = nullptr; // stops between rows when set
};

// Paints the report; returns the number of pages (0 when cancelled).
int PaintJobReport(
    QPainter &painter, QPagedPaintDevice &device, const JobLogData &data, const JobReportOptions &options);

// The report as a PDF document (A4 portrait); empty when cancelled.
QByteArray RenderJobReportPdf(const JobLogData &data, const JobReportOptions &options, int *pages = nullptr);

// The same content as a JSON document (UTF-8), beside the PDF.
QByteArray JobReportJson(const JobLogData &data);

} // namespace tintor
