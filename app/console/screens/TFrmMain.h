#pragma once

#include "AutoRepeat.h"
#include "ConsoleOutputs.h"
#include "EngineLimits.h"
#include "FrameDialogs.h"
#include "MainScreenStart.h"
#include "ProgramContext.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;

namespace tintor
{

class AlarmListModel;
class ColourPanelButton;
class AlarmListView;
class ConsoleCycle;
class ShutdownSequence;
class SystemCommands;
class TfrmSplash;
class TFrmStripe;

// The operator console (caption "Nexoscan"): 1024 x 768 at 0,0, borderless, silver; the status
// panel at the top, the colour panels and the run buttons in the main panel, the head images, the
// alarm list and the status line at the bottom. It shows the console cycle's picture and forwards
// the operator's presses to it. Closing it ends the program through the shutdown sequence.
class TFrmMain : public QWidget, private FirstShowWindows
{
    Q_OBJECT
public:
    static constexpr int Units = ColourUnits;
    static constexpr int StopTag = 1015; // "Stop" (btnCont keeps 1012, "Continue")

    // commands: the tool program started on the first show.
    TFrmMain(const ProgramContext &context, const FrameDialogs &dialogs, ShutdownSequence &shutdown,
        SystemCommands &commands, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The console's logic; until it is attached the screen shows the idle picture.
    void attachConsole(ConsoleCycle *console);
    // The stripe view over the screen: "Stripe" shows and hides it while running.
    void attachStripes(TFrmStripe *stripes);
    TFrmStripe *stripes() const { return stripes_; }
    // The alarm list in sgAlarm's place, scrolled by btnUp and btnDown.
    void attachAlarmList(AlarmListModel &model);
    ConsoleCycle *console() const { return console_; }
    const FrameDialogs &frameDialogs() const { return dialogs_; }
    // The splash, closed when the screen is first shown and shown again as the "about" window.
    void setSplash(TfrmSplash *splash) { splash_ = splash; }

signals:
    // A colour panel clicked while running: the trend chart of its field.
    void trendChartRequested(int field, int head);

public slots:
    // Shows the head link's state in the bottom panel.
    void showHeadLink(const QString &text);
    // The signal lamp's lights.
    void showLampLights(const QString &text);
    // The press link pictures: ImgPrintCon over ImgPrint while the link is shown connected.
    void showPressLink(bool connectedShown);
    // lError: the press link's last failure.
    void showPressError(const QString &text);

public:
    QWidget *PanelStatus = nullptr;
    QWidget *PanelMain = nullptr;
    QWidget *PanelBottom = nullptr;
    QLabel *lTime = nullptr;
    QLabel *lDate = nullptr;
    QLabel *ImgNexo = nullptr;
    QLabel *lSimulation = nullptr;
    QLabel *lDist = nullptr;
    QLabel *lRecipe = nullptr;
    QLabel *lStatus = nullptr;
    QLabel *lCont = nullptr;
    QLabel *lSetupColor = nullptr;
    QLabel *lConStat = nullptr;
    QLabel *lPrintSys = nullptr;
    QLabel *lMeasurment = nullptr;
    QLabel *ImgPrint = nullptr;
    QLabel *ImgPrintCon = nullptr;
    QLabel *StatusMsgPanel = nullptr;
    QLabel *lHeadLink = nullptr; // the head link's state, as the link monitor words it
    QLabel *lLamp = nullptr; // the signal lamp's lights
    QLabel *lError = nullptr; // the press link's last failure
    AlarmListView *alarmList = nullptr; // the alarm list once attached (sgAlarm hidden then)
    QLabel *DummyL = nullptr;
    QPlainTextEdit *MemoDe = nullptr;
    QTableWidget *sgAlarm = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnPos = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnCont = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnColorSetup = nullptr;
    QPushButton *btnStripe = nullptr;
    QPushButton *btnSetupColor = nullptr;
    QPushButton *btnSetupColorExit = nullptr;
    QPushButton *btnAuto = nullptr;
    QToolButton *btnColorUp = nullptr;
    QToolButton *btnColorDown = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
    std::array<QLabel *, HeadPositions> TinC {};
    std::array<QLabel *, HeadPositions> TinCdis {};
    std::array<QLabel *, HeadPositions> TinCErr {};
    std::array<std::array<ColourPanelButton *, Units>, HeadPositions> colourButton {};
    std::array<std::array<QLabel *, Units>, HeadPositions> deviationBox {};
    std::array<std::array<QLineEdit *, Units>, HeadPositions> referenceEdit {};
    std::array<QLabel *, Units> columnNumber {};

    // The first-show steps.
    MainScreenStart &firstShow() { return *firstShow_; }
    // The hatch bitmap shared with the screens that hatch patches.
    const QImage &hatch() const { return hatch_; }
    static QImage CreateHatch(int width = 1024, int height = 480);

    // The auto-repeat of the held Up and Down buttons (colour panels and alarm list).
    AutoRepeat &autoRepeat() { return *autoRepeat_; }

    // FitCaptionSize: the point size at which the text fits a button of that width (18 down to 8).
    int FitCaptionSize(int width, const QString &text) const;

    void LayoutPanels();
    // Draws the console's picture.
    void refresh();

    void ImgNexoClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeSplash() override;
    void bringMainToFront() override;
    void FormCreate();
    void CreatePanels();
    void updateClock();
    void repeatClick(int button);
    QWidget *controlWidget(int index) const;

    ProgramContext context_;
    const FrameDialogs &dialogs_;
    ShutdownSequence &shutdown_;
    TfrmSplash *splash_ = nullptr;
    ConsoleCycle *console_ = nullptr;
    TFrmStripe *stripes_ = nullptr;
    std::unique_ptr<MainScreenStart> firstShow_;
    bool shownOnce_ = false;
    bool closing_ = false;
    QTimer *clock_ = nullptr;
    ConsoleTimer *repeatTimer_ = nullptr;
    AutoRepeat *autoRepeat_ = nullptr;
    QImage hatch_;
};

// The console's questions and notices through the program's dialogs.
class ScreenConsoleDialogs final : public ConsoleDialogs
{
public:
    ScreenConsoleDialogs(const ProgramContext &context, const FrameDialogs &dialogs)
        : context_(context)
        , dialogs_(dialogs)
    {
    }
    bool confirm(int message) override;
    void inform(int message) override;
    void showWait(int message) override;
    void closeWait() override;

private:
    ProgramContext context_;
    const FrameDialogs &dialogs_;
};

} // namespace tintor
