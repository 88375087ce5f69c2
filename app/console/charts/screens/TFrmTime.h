#pragma once

#include "ConsoleTimer.h"
#include "HistoryWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace tintor
{

// The history window: borderless, on top, over the trend chart; its slider moves the chart back
// in time or distance.
class TFrmTime : public QDialog
{
    Q_OBJECT
public:
    // mainPanel: the console's panel area, which places the window; timer: the 300 ms update.
    TFrmTime(
        TrendCharts &charts, QWidget *mainPanel, QWidget *parent = nullptr, ConsoleTimer *timer = nullptr);

    HistoryWindow &history() { return history_; }
    // Opens modally over the console's panel area; returns at once when the chart shows no field.
    void showHistory();

    QSlider *tbTime = nullptr;
    QLabel *lTime = nullptr;
    QLabel *lDist = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormCreate();
    void labels();

    QWidget *mainPanel_;
    QtConsoleTimer ownTimer_ { HistoryWindow::UpdateInterval };
    HistoryWindow history_;
};

} // namespace tintor
