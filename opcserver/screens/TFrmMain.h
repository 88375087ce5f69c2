#pragma once

#include <QMainWindow>

class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace opcserver
{

class PipeServerModel;
class ServerControl;
class ServerCounts;

// The server's window: clients and groups connected (read every 500 ms), the data symbol that
// blinks once per message from Tintor, "Run" and "Shutdown", the current folder in the status
// bar, and the tray icon with its menu. Closing the window only hides it (minimises it when the
// desktop has no tray) until a shutdown is requested; the shutdown stops the timers and asks
// every OPC client to shut down.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int TimerIntervalMs = 500;
    static inline const QString ShutdownReason = QStringLiteral("Terminated by User.");

    TFrmMain(PipeServerModel &model, ServerCounts &counts, ServerControl &control, QWidget *parent = nullptr);

    // Shows the tray icon and keeps the window hidden; without a tray the window starts
    // minimised instead.
    void startInTray();
    void setStatusFolder(const QString &folder);
    bool trayShown() const;
    bool shutdownRequested() const { return shutdownRequested_; }
    QSystemTrayIcon *tray() const { return tray_; }

public slots:
    void showWindow();
    // "Shutdown" and "ShutDown": request the shutdown and close.
    void requestShutdown();
    void TimerTimer();
    void btnRunClick();

signals:
    // The window closed for good; the program ends.
    void shutdownFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showDataSymbol(bool shown);

    PipeServerModel &model_;
    ServerCounts &counts_;
    ServerControl &control_;
    QTimer *timer_ = nullptr;
    QLabel *laClientCount_ = nullptr;
    QLabel *laGroupCount_ = nullptr;
    QLabel *imgPrint_ = nullptr;
    QLabel *imgPrintCon_ = nullptr;
    QPushButton *btnRun_ = nullptr;
    QPushButton *btnShutdown_ = nullptr;
    QLabel *statusFolder_ = nullptr;
    QSystemTrayIcon *tray_ = nullptr;
    bool shutdownRequested_ = false;
    bool finished_ = false;
};

} // namespace opcserver
