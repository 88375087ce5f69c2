/*
 * Shows a small window that lives as long as its owner and follows one export service through
 * signals: the window appears on started, the bar follows progressChanged, and it hides on
 * finished whatever the outcome was. Its Cancel button forwards to the service, and the window
 * does not report the result itself.
 */
#include "ExportProgressWindow.h"

#include "JobExport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tintor
{

ExportProgressWindow::ExportProgressWindow(JobExportService &exports, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , exports_(exports)
{
    setObjectName(QStringLiteral("FrmExportProgress"));
    setWindowTitle(QStringLiteral("Tintor - Export"));
    setAccessibleName(windowTitle());
    // The window is not modal, so the console stays usable while the export runs.
    setModal(false);
    setFixedSize(360, 130);
    auto *layout = new QVBoxLayout(this);
    lText = new QLabel(QStringLiteral("Writing the job's report and CSV file ..."), this);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setAccessibleName(QStringLiteral("Export state"));
    layout->addWidget(lText);
    ExportProgress = new QProgressBar(this);
    ExportProgress->setObjectName(QStringLiteral("ExportProgress"));
    ExportProgress->setAccessibleName(QStringLiteral("Export progress"));
    ExportProgress->setRange(0, 100);
    layout->addWidget(ExportProgress);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(QStringLiteral("Cancel"));
    btnCancel->setAccessibleDescription(
        QStringLiteral("Stops the export; the job stays in the log and can be exported again"));
    layout->addWidget(btnCancel, 0, Qt::AlignRight);

    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Cancel is disabled after the first click so that it cannot call cancel again; the next
        // started signal enables it again.
        btnCancel->setEnabled(false);
        lText->setText(QStringLiteral("Cancelling ..."));
        exports_.cancel();
    });
    connect(&exports_, &JobExportService::started, this, [this] {
        // Each new export starts from an empty bar and the default text, even after a cancelled
        // run.
        ExportProgress->setValue(0);
        btnCancel->setEnabled(true);
        lText->setText(QStringLiteral("Writing the job's report and CSV file ..."));
        show();
        raise();
    });
    connect(&exports_, &JobExportService::progressChanged, ExportProgress, &QProgressBar::setValue);
    // The outcome is ignored here, and the window hides on success, failure and cancel alike.
    connect(&exports_, &JobExportService::finished, this, [this](const ExportOutcome &) { hide(); });
}

} // namespace tintor
