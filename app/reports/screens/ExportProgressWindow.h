#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tintor
{

class JobExportService;
struct ExportOutcome;

// The small window over the console while the job's report and CSV are written after "Stop": the
// export runs off the user-interface thread, the window shows how far it is and can cancel it.
// It closes by itself when the export ends; what went wrong is told by the export's own messages.
class ExportProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ExportProgressWindow(JobExportService &exports, QWidget *parent = nullptr);

    QLabel *lText = nullptr;
    QProgressBar *ExportProgress = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    JobExportService &exports_;
};

} // namespace tintor
