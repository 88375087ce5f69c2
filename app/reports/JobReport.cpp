/*
 * Paints the end-of-job report and serialises the same log data as JSON. ReportPainter keeps a
 * vertical cursor in device pixels, scaled from A4 points, and breaks pages when the next item
 * would cross the bottom margin, drawing a footer on every page it finishes. PaintJobReport draws
 * in a fixed order: title band, references, measurements, colour quality, then the events,
 * settings and alarms parts chosen by the options. Between table rows it polls the cancel flag and
 * returns 0 pages when the flag is set. RenderJobReportPdf runs it on a PDF writer over an
 * in-memory buffer.
 */
#include "JobReport.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace tintor
{

namespace
{

const QColor HeaderStrip(0xF1, 0xEF, 0xE2);

struct Column {
    QString title;
    double width; // share of the page width
};

// The red channel sits in the low byte, green in the next and blue in the third, so 0x0000FF draws
// pure red; a value with all bits set draws white.
QColor swatchColour(uint32_t colour)
{
    if (colour == 0xFFFFFFFFu)
        return Qt::white;
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

QString twoDecimals(double v)
{
    return QString::asprintf("%.2f", v);
}

// Draws rows of text cells across pages, with the column titles on a tinted strip at the top of
// every page of the part and a footer on every page.
class ReportPainter
{
public:
    // Every length is given in A4 points and multiplied by the scale: a viewport 2480 pixels wide
    // gives a scale of about 4.17, so the 36-point side margin becomes about 150 pixels.
    ReportPainter(
        QPainter &painter, QPagedPaintDevice &device, const JobLogData &data, const JobReportOptions &options)
        : p_(painter)
        , device_(device)
        , data_(data)
        , options_(options)
    {
        const QRect page = painter.viewport();
        const double scale = page.width() / 595.0; // points of A4
        unit_ = scale;
        left_ = 36 * scale;
        width_ = page.width() - 72 * scale;
        top_ = 36 * scale;
        // The bottom margin is larger than the top one because the footer is drawn 12 points below
        // bottom_.
        bottom_ = page.height() - 48 * scale;
        body_ = QFont(QStringLiteral("DejaVu Sans"));
        // The max keeps the font's pixel size at 1 or more on a very small viewport.
        body_.setPixelSize(std::max(1, int(8 * scale)));
        bold_ = body_;
        bold_.setBold(true);
        title_ = bold_;
        title_.setPixelSize(std::max(1, int(14 * scale)));
        rowHeight_ = 12 * scale;
        y_ = top_;
        pages_ = 1;
    }

    // Polled once per table row, so a cancel takes effect at the next row rather than immediately.
    bool cancelled() const { return options_.cancel && options_.cancel->load(std::memory_order_relaxed); }
    int pages() const { return pages_; }

    // The footer is drawn before the device advances, so it carries the number of the page being
    // closed.
    void newPage()
    {
        footer();
        device_.newPage();
        ++pages_;
        y_ = top_;
    }

    // Draws the footer of the last page, which newPage never reaches; it must be called once after
    // all drawing.
    void finish() { footer(); }

    void heading(const QString &text)
    {
        // The check asks for three rows so that a heading, which takes 22 points, has room for at
        // least one more line below it on the same page.
        if (y_ + 3 * rowHeight_ > bottom_)
            newPage();
        p_.setFont(title_);
        p_.setPen(Qt::black);
        p_.drawText(QRectF(left_, y_, width_, 20 * unit_), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += 22 * unit_;
    }

    void line(const QString &text, bool strong = false)
    {
        if (y_ + rowHeight_ > bottom_)
            newPage();
        p_.setFont(strong ? bold_ : body_);
        p_.setPen(Qt::black);
        p_.drawText(QRectF(left_, y_, width_, rowHeight_), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += rowHeight_;
    }

    void gap() { y_ += rowHeight_ / 2; }

    // The customer's logo at the right of the title band, within 120 x 65 points, its aspect kept.
    void logo(const QImage &image)
    {
        const QSizeF box(120 * unit_, 65 * unit_);
        const QSizeF size = QSizeF(image.size()).scaled(box, Qt::KeepAspectRatio);
        p_.drawImage(QRectF(QPointF(left_ + width_ - size.width(), y_), size), image);
        logoBottom_ = y_ + size.height();
    }
    // Moves below the logo when the title band's lines ended above its bottom.
    void belowLogo() { y_ = std::max(y_, logoBottom_); }

    // A table; swatches (when given) fill the first column.
    bool table(const QList<Column> &columns, const QList<QStringList> &rows,
        const QList<uint32_t> *swatches = nullptr)
    {
        // A table starts on a new page unless the titles and at least one row fit.
        if (y_ + 2 * rowHeight_ > bottom_)
            newPage();
        titles(columns);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (cancelled())
                return false;
            // After a page break the column titles are repeated on the new page.
            if (y_ + rowHeight_ > bottom_) {
                newPage();
                titles(columns);
            }
            double x = left_;
            p_.setFont(body_);
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const double w = columns[c].width * width_;
                const QRectF cell(x + unit_, y_, w - 2 * unit_, rowHeight_);
                // With swatches the first column shows a colour bar instead of text, matched to
                // the row by its position; rows beyond the swatch list leave that column blank.
                if (c == 0 && swatches) {
                    if (r < swatches->size()) {
                        p_.fillRect(QRectF(x + unit_, y_ + 2 * unit_, w - 2 * unit_, rowHeight_ - 4 * unit_),
                            swatchColour(swatches->at(r)));
                    }
                } else if (c < rows[r].size()) {
                    // Cells missing from a short row stay empty, and text wider than its cell is
                    // cut with an ellipsis.
                    p_.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(body_).elidedText(rows[r][c], Qt::ElideRight, cell.width()));
                }
                x += w;
            }
            y_ += rowHeight_;
        }
        gap();
        return true;
    }

private:
    void titles(const QList<Column> &columns)
    {
        p_.fillRect(QRectF(left_, y_, width_, rowHeight_), HeaderStrip);
        p_.setFont(bold_);
        p_.setPen(Qt::black);
        double x = left_;
        for (const Column &c : columns) {
            const QRectF cell(x + unit_, y_, c.width * width_ - 2 * unit_, rowHeight_);
            p_.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(bold_).elidedText(c.title, Qt::ElideRight, cell.width()));
            x += c.width * width_;
        }
        y_ += rowHeight_;
    }

    // The job name and the printing time go on the left and the page number on the right of the
    // same band.
    void footer()
    {
        p_.setFont(body_);
        p_.setPen(Qt::darkGray);
        const QRectF band(left_, bottom_ + 12 * unit_, width_, rowHeight_);
        p_.drawText(band, Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1  %2").arg(data_.jobName, options_.printedAt));
        p_.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(pages_));
    }

    QPainter &p_;
    QPagedPaintDevice &device_;
    const JobLogData &data_;
    const JobReportOptions &options_;
    QFont body_, bold_, title_;
    double unit_ = 1, left_ = 0, width_ = 0, top_ = 0, bottom_ = 0, rowHeight_ = 0, y_ = 0, logoBottom_ = 0;
    int pages_ = 1;
};

// Cuts each row to the given number of cells and replaces column 0 with the row's position,
// counting from 1. A row whose column 1 is empty gets an empty number but still counts, so rows
// with text, without text and with text are numbered "1", "" and "3".
QList<QStringList> numberedRows(const LogGrid &grid, int cells)
{
    QList<QStringList> rows;
    rows.reserve(grid.rows.size());
    int number = 0;
    for (const QStringList &source : grid.rows) {
        QStringList row = source.mid(0, cells);
        ++number;
        if (!row.isEmpty())
            row[0] = row.value(1).isEmpty() ? QString() : QString::number(number);
        rows.append(row);
    }
    return rows;
}

QString percent(double v)
{
    // One decimal and a spaced percent sign, such as "97.5 %".
    return QString::asprintf("%.1f %%", v);
}

// The colour quality cells of one patch: ink, patch, readings, mean dE*ab, mean and max dE2000,
// within deviation, within variation, Cp, Cpk.
QStringList qualityCells(const PatchQualityRow &q)
{
    QStringList row { QString::number(q.head), QString::number(q.field), QString::number(q.count) };
    if (q.count > 0) {
        row << twoDecimals(q.meanDeltaEab) << twoDecimals(q.meanDeltaE00) << twoDecimals(q.maxDeltaE00);
        if (q.solid)
            row << percent(q.deviationShare) << percent(q.variationShare);
        else
            row << QString() << QString();
    } else {
        row << QString() << QString() << QString() << QString() << QString();
    }
    if (q.capability)
        row << twoDecimals(q.capability->cp) << twoDecimals(q.capability->cpk);
    else
        row << QString() << QString();
    return row;
}

} // namespace

int PaintJobReport(
    QPainter &painter, QPagedPaintDevice &device, const JobLogData &data, const JobReportOptions &options)
{
    ReportPainter r(painter, device, data, options);

    // Statistics: title band and the references of every patch.
    if (!data.logo.isNull())
        r.logo(data.logo);
    if (!data.company.isEmpty())
        r.line(data.company, true);
    r.heading(data.jobName);
    r.line(QStringLiteral("Job code: %1    Date: %2").arg(data.jobCode, data.date));
    // Only memos with a value are printed, one line each.
    for (size_t m = 0; m < data.memoValues.size(); ++m) {
        if (data.memoValues[m].isEmpty())
            continue;
        // An empty caption falls back to "Memo" and the memo's number counted from 1.
        const QString caption
            = data.memoCaptions[m].isEmpty() ? QStringLiteral("Memo %1").arg(m + 1) : data.memoCaptions[m];
        r.line(QStringLiteral("%1: %2").arg(caption, data.memoValues[m]));
    }
    r.gap();
    // Comes after the gap, so the references heading starts below both the text lines and the
    // logo.
    r.belowLogo();
    r.heading(QStringLiteral("References"));
    // The ten columns take the references grid's cells in order. The first column is taken by the
    // swatch, so that cell's text is never drawn. Any cancelled table returns 0 pages at once.
    if (!r.table({ { QString(), 0.05 }, { QStringLiteral("Ink"), 0.06 }, { QStringLiteral("Strip"), 0.07 },
                     { QStringLiteral("Patch"), 0.07 }, { QStringLiteral("Pre-alarm"), 0.11 },
                     { QStringLiteral("Alarm"), 0.1 }, { QStringLiteral("Reference"), 0.12 },
                     { QStringLiteral("Filter"), 0.12 }, { QStringLiteral("Solid"), 0.07 },
                     { QStringLiteral("Comment"), 0.23 } },
            data.references.rows, &data.swatches))
        return 0;

    // Measurements.
    r.heading(QStringLiteral("Measurements"));
    if (!data.totalDistance.isEmpty())
        r.line(QStringLiteral("Total web length: %1").arg(data.totalDistance));
    QList<QStringList> measures;
    measures.reserve(data.measures.rows.size());
    // Each row is rebuilt from selected grid columns in the order of the titles below, with a
    // blank first cell for the swatch. The web length, out count and out length come from columns
    // 7, 8 and 14 only when column 2 parses as an integer; otherwise they stay blank.
    for (const QStringList &m : data.measures.rows) {
        bool numeric = false;
        m.value(2).toInt(&numeric);
        measures.append({ QString(), m.value(1), m.value(2), m.value(3), m.value(6), m.value(9), m.value(11),
            m.value(12), numeric ? m.value(7) : QString(), numeric ? m.value(8) : QString(),
            numeric ? m.value(14) : QString() });
    }
    if (!r.table({ { QString(), 0.05 }, { QStringLiteral("Ink"), 0.05 }, { QStringLiteral("Strip"), 0.06 },
                     { QStringLiteral("Patch"), 0.06 }, { QStringLiteral("Readings"), 0.09 },
                     { QStringLiteral("Out of alarm"), 0.11 }, { QStringLiteral("Average"), 0.1 },
                     { QStringLiteral("Deviation"), 0.1 }, { QStringLiteral("Web length"), 0.13 },
                     { QStringLiteral("Out count"), 0.1 }, { QStringLiteral("Out length"), 0.15 } },
            measures, &data.swatches))
        return 0;

    // The quality table has no swatch column; its rows come from data.quality in order.
    r.heading(QStringLiteral("Colour quality"));
    r.line(
        QStringLiteral("Delta E against the job's reference colour; ISO 12647-2 solid tolerances: deviation "
                       "Delta E*ab 5, variation Delta E*ab 4 (yellow 5). Cp/Cpk of the density against "
                       "reference +/- alarm."));
    QList<QStringList> quality;
    quality.reserve(data.quality.size());
    for (const PatchQualityRow &q : data.quality)
        quality.append(qualityCells(q));
    if (!r.table({ { QStringLiteral("Ink"), 0.06 }, { QStringLiteral("Patch"), 0.07 },
                     { QStringLiteral("Readings"), 0.1 }, { QStringLiteral("dE*ab"), 0.1 },
                     { QStringLiteral("dE2000"), 0.1 }, { QStringLiteral("dE2000 max"), 0.12 },
                     { QStringLiteral("Within dev."), 0.13 }, { QStringLiteral("Within var."), 0.13 },
                     { QStringLiteral("Cp"), 0.09 }, { QStringLiteral("Cpk"), 0.1 } },
            quality))
        return 0;

    const QList<Column> stamped { { QStringLiteral("No."), 0.08 }, { QStringLiteral("Date"), 0.14 },
        { QStringLiteral("Time"), 0.12 }, { QStringLiteral("Text"), 0.66 } };
    // allParts overrides each of the three print flags, so an export always carries every part.
    if (options.allParts || data.printEvents) {
        r.heading(QStringLiteral("Events"));
        if (!r.table(stamped, numberedRows(data.events, 4)))
            return 0;
    }
    if (options.allParts || data.printSettings) {
        r.heading(QStringLiteral("Settings"));
        if (!r.table(stamped, numberedRows(data.settings, 4)))
            return 0;
    }
    if (options.allParts || data.printAlarms) {
        r.heading(QStringLiteral("Alarms"));
        // The alarms keep five cells, the extra one shown as the code column before the text.
        if (!r.table({ { QStringLiteral("No."), 0.08 }, { QStringLiteral("Date"), 0.14 },
                         { QStringLiteral("Time"), 0.12 }, { QStringLiteral("Code"), 0.08 },
                         { QStringLiteral("Text"), 0.58 } },
                numberedRows(data.alarms, 5)))
            return 0;
    }
    // Reached only when no table was cancelled, so a returned page count is always at least 1.
    r.finish();
    return r.pages();
}

QByteArray RenderJobReportPdf(const JobLogData &data, const JobReportOptions &options, int *pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int count = 0;
    {
        // The writer lives in its own block so that it is finished and destroyed before the
        // buffer's bytes are read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // With zero margins the viewport is the whole page, and ReportPainter applies its own
        // margins in points.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The resolution sets the viewport's pixel width and so the painter's scale.
        writer.setResolution(300);
        writer.setTitle(data.jobName);
        writer.setCreator(QStringLiteral("Tintor"));
        QPainter painter;
        // If the painter cannot begin, the count stays 0 and the result is empty, just as when
        // cancelled.
        if (painter.begin(&writer)) {
            count = PaintJobReport(painter, writer, data, options);
            painter.end();
        }
    }
    if (pages)
        *pages = count;
    return count > 0 ? buffer.data() : QByteArray();
}

QByteArray JobReportJson(const JobLogData &data)
{
    // Every row and the header are padded or cut to a fixed number of cells; value() yields an
    // empty string for a missing cell.
    const auto grid = [](const LogGrid &g, int cells) {
        QJsonArray rows;
        for (const QStringList &r : g.rows) {
            QJsonArray row;
            for (int c = 0; c < cells; ++c)
                row.append(r.value(c));
            rows.append(row);
        }
        QJsonArray header;
        for (int c = 0; c < cells; ++c)
            header.append(g.header.value(c));
        return QJsonObject { { QStringLiteral("columns"), header }, { QStringLiteral("rows"), rows } };
    };
    QJsonArray memos;
    // All five memos are written, even empty ones, unlike the printed report, which skips memos
    // without a value.
    for (size_t m = 0; m < data.memoValues.size(); ++m)
        memos.append(QJsonObject { { QStringLiteral("caption"), data.memoCaptions[m] },
            { QStringLiteral("value"), data.memoValues[m] } });
    QJsonArray quality;
    for (const PatchQualityRow &q : data.quality) {
        // The limits are always written. The delta E figures and shares appear only when there are
        // readings, and Cp and Cpk only when a capability exists.
        QJsonObject o { { QStringLiteral("ink"), q.head }, { QStringLiteral("patch"), q.field },
            { QStringLiteral("readings"), double(q.count) }, { QStringLiteral("solid"), q.solid },
            { QStringLiteral("deviationLimit"), q.limits.deviation },
            { QStringLiteral("variationLimit"), q.limits.variation } };
        if (q.count > 0) {
            o.insert(QStringLiteral("meanDeltaEab"), q.meanDeltaEab);
            o.insert(QStringLiteral("meanDeltaE2000"), q.meanDeltaE00);
            o.insert(QStringLiteral("maxDeltaE2000"), q.maxDeltaE00);
            o.insert(QStringLiteral("withinDeviation"), q.deviationShare);
            o.insert(QStringLiteral("withinVariation"), q.variationShare);
        }
        if (q.capability) {
            o.insert(QStringLiteral("cp"), q.capability->cp);
            o.insert(QStringLiteral("cpk"), q.capability->cpk);
        }
        quality.append(o);
    }
    const QJsonObject root { { QStringLiteral("job"), data.jobName },
        { QStringLiteral("code"), data.jobCode }, { QStringLiteral("date"), data.date },
        { QStringLiteral("company"), data.company }, { QStringLiteral("totalDistance"), data.totalDistance },
        { QStringLiteral("memos"), memos },
        { QStringLiteral("references"), grid(data.references, ReferenceCells) },
        { QStringLiteral("measures"), grid(data.measures, MeasureCells) },
        { QStringLiteral("quality"), quality }, { QStringLiteral("events"), grid(data.events, 4) },
        { QStringLiteral("settings"), grid(data.settings, 4) },
        { QStringLiteral("alarms"), grid(data.alarms, 5) } };
    // The indented form keeps the file readable beside the PDF.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace tintor
