#pragma once

#include "JobExport.h"
#include "JobLogData.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace tintor
{

// "Tintor - Preview": the printed job report page by page, with Previous, Next, Print and Close.
class TFrmPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPreview(const JobLogData &data, QWidget *parent = nullptr);
    ~TFrmPreview() override;

    int pageCount() const;
    int currentPage() const;
    void btnPreviousClick();
    void btnNextClick();
    void btnPrintClick();

    QPrintPreviewWidget *Preview = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnClose = nullptr;
    QLabel *lPage = nullptr;
    QLabel *lPageCount = nullptr;

private:
    void paint(QPrinter *printer);
    void showCounter();

    JobLogData data_;
    std::unique_ptr<QPrinter> printer_;
};

// The log screen's preview: one preview window at a time; a new report closes the open one.
class PreviewWindows final : public ReportPreview
{
public:
    explicit PreviewWindows(QWidget *parent = nullptr)
        : parent_(parent)
    {
    }
    ~PreviewWindows() override;
    void showReport(const JobLogData &data) override;
    TFrmPreview *current() const { return current_; }
    void close();

private:
    QWidget *parent_;
    QPointer<TFrmPreview> current_;
};

} // namespace tintor
