#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tintor
{

class JobExportService;
class JobLog;
struct LogGrid;
class RegistryStore;

// "Tintor - Logfiles": the record of the current or last job (references and statistics of every
// patch, events, alarms, setting changes), the printed report and the export of the job's files,
// which can be cancelled while it runs and tried again when it failed.
class TFrmLog : public QWidget
{
    Q_OBJECT
public:
    TFrmLog(JobLog &log, JobExportService &exports, RegistryStore &settings, QWidget *parent = nullptr);

    void refresh();
    void btnReportClick();
    void btnExportClick();
    void btnCloseClick();

    QTabWidget *PageControl = nullptr;
    QTableWidget *sgRef = nullptr;
    QTableWidget *sgColors = nullptr;
    QTableWidget *sgEvents = nullptr;
    QTableWidget *sgAlarms = nullptr;
    QTableWidget *sgSettings = nullptr;
    QLabel *TotalDistanceLabel = nullptr;
    QLabel *lExport = nullptr;
    QProgressBar *ExportProgress = nullptr;
    QPushButton *btnReport = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fill(QTableWidget *table, const LogGrid &grid, int columns, bool swatches);

    JobLog &log_;
    JobExportService &exports_;
    RegistryStore &settings_;
    bool dirty_ = true;
};

} // namespace tintor
