#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace tintor
{

class MainScreenStart;

// The main window of the program (caption "Nexoscan"): 1024 x 768 at 0,0, borderless, silver,
// with the status panel at the top, the main panel and the bottom panel. The console fills it.
// Closing it ends the program through the shutdown sequence.
class TFrmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    QWidget *PanelStatus = nullptr;
    QWidget *PanelMain = nullptr;
    QWidget *PanelBottom = nullptr;
    QLabel *lTime = nullptr;
    QLabel *lDate = nullptr;
    QLabel *ImgNexo = nullptr;
    // The head link's state, as shown by showHeadLink.
    QLabel *lHeadLink = nullptr;
    QPushButton *btnClose = nullptr;

    // The first-show steps (replaceable by tests).
    MainScreenStart &firstShow() { return *firstShow_; }

    void ImgNexoClick();

public slots:
    // Shows the head link's state in the status panel.
    void showHeadLink(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateClock();

    MainScreenStart *firstShow_;
    bool shownOnce_ = false;
    bool closing_ = false;
    QTimer *clock_ = nullptr;
};

extern TFrmMain *FrmMain;

} // namespace tintor
