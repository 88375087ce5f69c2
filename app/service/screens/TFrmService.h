#pragma once

#include "ServiceTables.h"
#include "TriggerStripStore.h"

#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tintor
{

class HeadService;
class PaneFeed;
struct ProgramContext;

// The technician's window "Tintor - Service": the head link's panes and status ("Serial Data",
// "Debug"), the current measurement table's records ("Database", read-only, in pages), and the
// strip and trigger grids ("Strip", "Trigger") over the strip store. The rules
// are ServiceTables'; the head link, its panes and its status line are the HeadService's, which
// keep working while the window is hidden.
class TFrmService : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinWidth = 923;
    static constexpr int MinHeight = 635;
    enum Page { SerialPage = 0, DebugPage = 1, DatabasePage = 2, StripPage = 3, TriggerPage = 4 };

    TFrmService(
        const ProgramContext &context, HeadService &heads, QSqlDatabase db, QWidget *parent = nullptr);
    ~TFrmService() override;

    // "Advanced": shows the window with its tables loaded.
    void open();

    ServiceTables &tables() { return tables_; }
    // Where the current measurement table is (the console's recording); unset: there is none.
    void setMeasurementTable(std::function<QString()> path) { measurementTable_ = std::move(path); }
    // "Database": the page of the measurement table's records (0: the newest), read afresh.
    void loadMeasurements(int page);
    int measurementPage() const { return measurementPage_; }

    // The buttons of the strip and trigger pages.
    void btnAddTriggerClick();
    void btnDeleteTriggerClick();
    bool btnSaveTriggerClick();
    void btnAddStripClick();
    void btnDeleteStripClick();

    // Brings the panes and the status bar up to date (a timer does it while the window is shown).
    void refreshPanes();

    QTabWidget *PageControl = nullptr;
    QTableWidget *sgTrigger = nullptr;
    QTableWidget *dbStrip = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnAddTrigger = nullptr, *btnDeleteTrigger = nullptr, *btnSaveTrigger = nullptr;
    QPushButton *btnAddStrip = nullptr, *btnDeleteStrip = nullptr, *btnCloseStrip = nullptr;
    QTableWidget *dgMeas = nullptr;
    QLabel *lMeasInfo = nullptr;
    QPushButton *btnMeasNewer = nullptr, *btnMeasOlder = nullptr, *btnMeasRefresh = nullptr;
    std::array<QLabel *, 4> ImgHead {};
    std::array<QPlainTextEdit *, 4> MKMemo {};
    QPlainTextEdit *ServiceMemo = nullptr;
    QPlainTextEdit *RxMemo = nullptr;
    QPlainTextEdit *memoDebug = nullptr;
    std::array<QLabel *, 6> statusPanels {};

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildSerialPage();
    QWidget *buildDatabasePage();
    QWidget *buildStripPage();
    QWidget *buildTriggerPage();
    QPushButton *button(QWidget *parent, const QString &name, const QString &caption);
    void loadTriggerGrid();
    void loadStripGrid();
    void triggerCellChanged(int row, int column);
    void stripCellChanged(int row, int column);
    void showStatus(int panel, const QString &text);
    void showHeadPresence(int position, bool present);
    QString message(int number, const char *fallback) const;

    const ProgramContext &context_;
    HeadService &heads_;
    TriggerStripStore store_;
    ServiceTables tables_;
    std::vector<std::unique_ptr<PaneFeed>> feeds_;
    QTimer paneTimer_;
    std::function<QString()> measurementTable_;
    int measurementPage_ = 0;
    bool filling_ = false;
};

} // namespace tintor
