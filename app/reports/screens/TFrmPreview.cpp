/*
 * Shows the job report in a print preview and prints it, using one A4 portrait printer that
 * belongs to the window. The preview asks for its pages through paintRequested, and paint draws
 * them from a copy of the log data. The page counter and the Previous and Next buttons are updated
 * after each preview change or page step. PreviewWindows keeps at most one such window; each new
 * report closes the open window first.
 */
#include "TFrmPreview.h"

#include "JobReport.h"
#include "ReportButtons.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tintor
{

TFrmPreview::TFrmPreview(const JobLogData &data, QWidget *parent)
    : QDialog(parent)
    , data_(data)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Tintor - Preview"));
    setAccessibleName(windowTitle());
    // Closing deletes the window, and that clears the QPointer held by PreviewWindows.
    setAttribute(Qt::WA_DeleteOnClose);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
    // Full page makes the page origin the paper corner and not the printable area.
    printer_->setFullPage(true);
    printer_->setDocName(data_.jobName);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    btnPrevious = addBarButton(this, bar, QStringLiteral("btnPrevious"), QStringLiteral("Previous"));
    btnNext = addBarButton(this, bar, QStringLiteral("btnNext"), QStringLiteral("Next"));
    btnPrint = addBarButton(this, bar, QStringLiteral("btnPrint"), QStringLiteral("Print"));
    lPage = new QLabel(QStringLiteral("Page"), this);
    lPage->setObjectName(QStringLiteral("lPage"));
    lPage->setAccessibleName(QStringLiteral("Page"));
    lPageCount = new QLabel(this);
    lPageCount->setObjectName(QStringLiteral("lPageCount"));
    lPageCount->setAccessibleName(QStringLiteral("Page counter"));
    bar->addWidget(lPage);
    bar->addWidget(lPageCount);
    bar->addStretch();
    btnClose = addBarButton(this, bar, QStringLiteral("btnClose"), QStringLiteral("Close"));
    layout->addLayout(bar);
    Preview = new QPrintPreviewWidget(printer_.get(), this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAccessibleName(QStringLiteral("Report pages"));
    layout->addWidget(Preview, 1);
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &TFrmPreview::paint);
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &TFrmPreview::showCounter);
    connect(btnPrevious, &QPushButton::clicked, this, &TFrmPreview::btnPreviousClick);
    connect(btnNext, &QPushButton::clicked, this, &TFrmPreview::btnNextClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmPreview::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    move(0, 0);
    resize(1024, 768);
    Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // Building the preview emits paintRequested, so the page count is known when the counter is
    // set just after.
    Preview->updatePreview();
    showCounter();
}

// Defined here because deleting the unique_ptr needs QPrinter as a complete type, and the header
// only declares it.
TFrmPreview::~TFrmPreview() = default;

void TFrmPreview::paint(QPrinter *printer)
{
    QPainter painter(printer);
    JobReportOptions options;
    // The print time is taken on each paint, so a print made later shows a later time than the
    // preview.
    options.printedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    PaintJobReport(painter, *printer, data_, options);
}

int TFrmPreview::pageCount() const
{
    return Preview->pageCount();
}

int TFrmPreview::currentPage() const
{
    return Preview->currentPage();
}

void TFrmPreview::showCounter()
{
    // Pages are counted from 1; Previous is enabled only after page 1, and Next only before the
    // last page.
    lPageCount->setText(QStringLiteral("%1/%2").arg(Preview->currentPage()).arg(Preview->pageCount()));
    btnPrevious->setEnabled(Preview->currentPage() > 1);
    btnNext->setEnabled(Preview->currentPage() < Preview->pageCount());
}

void TFrmPreview::btnPreviousClick()
{
    Preview->setCurrentPage(std::max(1, Preview->currentPage() - 1));
    showCounter();
}

void TFrmPreview::btnNextClick()
{
    Preview->setCurrentPage(std::min(Preview->pageCount(), Preview->currentPage() + 1));
    showCounter();
}

void TFrmPreview::btnPrintClick()
{
    QPrintDialog dialog(printer_.get(), this);
    dialog.setAccessibleName(QStringLiteral("Print"));
    // The dialog configures the same printer that the preview uses, so the chosen printer and
    // settings apply to the print.
    if (dialog.exec() == QDialog::Accepted)
        Preview->print();
}

PreviewWindows::~PreviewWindows()
{
    close();
}

void PreviewWindows::close()
{
    // The QPointer is null once the window has closed and deleted itself, so a window the user has
    // already closed is not touched.
    if (current_) {
        current_->close();
        current_ = nullptr;
    }
}

void PreviewWindows::showReport(const JobLogData &data)
{
    // Any open preview is closed before the new one is created, so only one exists at a time.
    close();
    current_ = new TFrmPreview(data, parent_);
    current_->show();
}

} // namespace tintor
