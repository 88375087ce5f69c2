/*
 * Builds and drives the fixed 1024×768 main console window, made of a status strip, a main area
 * and a bottom strip stacked top to bottom. FormCreate creates every widget once, hidden where
 * needed. CreatePanels and LayoutPanels place the grid of per-head, per-unit colour buttons,
 * deviation boxes and reference edits from the settings, or from the attached console's state.
 * Button presses are forwarded to the ConsoleCycle once attachConsole has run. refresh then copies
 * the console's display snapshot onto the widgets each time the console emits changed, touching
 * only what differs. Closing goes through the console's shutdown and then the shared
 * ShutdownSequence before the application quits. The ScreenConsoleDialogs methods turn message
 * numbers into text for the shared dialogs.
 */
#include "TFrmMain.h"

#include "AlarmListModel.h"
#include "AlarmListView.h"
#include "ColourPanelButton.h"
#include "ConsoleCycle.h"
#include "LanguageTexts.h"
#include "MainScreenStart.h"
#include "OperatorDialogs.h"
#include "PanelLayout.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "ScreenLook.h"
#include "Settings.h"
#include "ShutdownSequence.h"
#include "TFrmFieldInfo.h"
#include "TFrmInfo.h"
#include "TFrmStripe.h"
#include "Tag.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace tintor
{

namespace
{

using C = ConsoleControl;

// Creates a named child widget with autofill switched on, so that a colour later set through fill
// actually shows as its background.
QWidget *panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setAutoFillBackground(true);
    return widget;
}

// Compares with the current Window colour first, so that refresh can call this on every change
// without resetting an unchanged palette.
void fill(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    if (p.color(QPalette::Window) == colour)
        return;
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

// A tag of 0 means no tag is attached, so such labels give no value through TagOf.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry, int pixels,
    bool bold = false, int tag = 0)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setFont(look::arialPx(pixels, bold));
    if (tag)
        SetTag(l, tag);
    return l;
}

// Tag 0 skips SetTag, as it does for btnAuto; every button made here gets the shared image-button
// style at size 22.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int tag, const QRect &geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    if (tag)
        SetTag(b, tag);
    look::styleImageButton(b, 22);
    return b;
}

// Draws a 180×60 transparent picture with four 12 px ink squares at x = 4, 18, 32 and 46 along y =
// 40, and the name text in the 40 px band above them.
QPixmap logoPicture()
{
    QPixmap pixmap(180, 60);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor inks[]
        = { QColor(0, 160, 227), QColor(228, 0, 124), QColor(255, 237, 0), QColor(30, 30, 30) };
    for (int i = 0; i < 4; ++i)
        painter.fillRect(4 + i * 14, 40, 12, 12, inks[i]);
    painter.setPen(QColor(0, 0, 96));
    painter.setFont(look::arialPx(34, true));
    painter.drawText(QRect(2, 0, 178, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tintor"));
    return pixmap;
}

enum class HeadPicture { Present, Unused, Lost, Press, PressConnected };

// The two press kinds come from look::pressLink, and the number is ignored for them. The other
// kinds draw a numbered rounded body: blue when present, red with a yellow cross when lost, and
// grey when unused.
QPixmap headPicture(HeadPicture kind, int number)
{
    if (kind == HeadPicture::Press || kind == HeadPicture::PressConnected)
        return look::pressLink(kind == HeadPicture::PressConnected);
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor body = kind == HeadPicture::Present ? QColor(40, 90, 170)
        : kind == HeadPicture::Lost                  ? QColor(200, 30, 30)
                                                     : QColor(150, 150, 150);
    painter.setBrush(body);
    painter.setPen(Qt::black);
    painter.drawRoundedRect(6, 4, 32, 36, 6, 6);
    painter.setPen(Qt::white);
    painter.setFont(look::arialPx(18, true));
    painter.drawText(QRect(6, 4, 32, 36), Qt::AlignCenter, QString::number(number));
    if (kind == HeadPicture::Lost) {
        painter.setPen(QPen(Qt::yellow, 3));
        painter.drawLine(8, 8, 36, 36);
        painter.drawLine(36, 8, 8, 36);
    }
    return pixmap;
}

// isVisibleTo(parent) tests the widget's own shown flag rather than its on-screen state, so a
// widget inside a hidden panel is not set again on every refresh.
void setVisibleIfChanged(QWidget *widget, bool visible)
{
    if (widget->isVisibleTo(widget->parentWidget()) != visible)
        widget->setVisible(visible);
}

void setTextIfChanged(QLabel *l, const QString &text)
{
    if (l->text() != text)
        l->setText(text);
}

// Style sheets are costly to apply: only when they change.
void setStyleIfChanged(QWidget *w, const QString &style)
{
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

} // namespace

// MainScreenStart receives this window in its FirstShowWindows role, and it is run only from the
// first showEvent. FormCreate builds every widget before any signal is connected.
TFrmMain::TFrmMain(const ProgramContext &context, const FrameDialogs &dialogs, ShutdownSequence &shutdown,
    SystemCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , context_(context)
    , dialogs_(dialogs)
    , shutdown_(shutdown)
    , firstShow_(std::make_unique<MainScreenStart>(
          context, dialogs, static_cast<FirstShowWindows &>(*this), commands))
{
    FormCreate();
    // Before a restart or power off the screen goes out of sight.
    connect(&shutdown_, &ShutdownSequence::leaving, this, &QWidget::hide);
}

TFrmMain::~TFrmMain() = default;

// Does nothing until a splash has been set.
void TFrmMain::closeSplash()
{
    if (splash_)
        splash_->close();
}

void TFrmMain::bringMainToFront()
{
    raise();
    activateWindow();
}

// Lines are drawn in bands of two rows. Rows with y % 4 of 0 or 1 start at x 0, and the next two
// rows start at x 2 with one pair fewer. Each pair is two black pixels, repeated every 4 px. For
// example, at width 20 the first rows get pairs at x 0–1 and 4–5, and the shifted rows get x 2–3
// only. Widths under 12 give no pairs, leaving the image all white.
QImage TFrmMain::CreateHatch(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        const int offsetPairs = (y % 4) < 2 ? 0 : 1;
        const int pairs = width / 4 - 3 - offsetPairs;
        for (int n = 0; n < pairs; ++n) {
            const int x = offsetPairs * 2 + 4 * n;
            if (x + 1 >= width)
                break;
            image.setPixelColor(x, y, Qt::black);
            image.setPixelColor(x + 1, y, Qt::black);
        }
    }
    return image;
}

// Starts at 18 pt and shrinks one point at a time until the text fits the width minus a 35 px
// margin, stopping at 8 pt. For a 144 px button the text must fit within 109 px. Only DummyL's
// font family matters here, because the size is overwritten.
int TFrmMain::FitCaptionSize(int width, const QString &text) const
{
    QFont font = DummyL->font();
    int size = 18;
    font.setPointSize(size);
    while (QFontMetrics(font).horizontalAdvance(text) > width - 35 && size > 8) {
        --size;
        font.setPointSize(size);
    }
    return size;
}

void TFrmMain::FormCreate()
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Nexoscan"));
    setAccessibleName(QStringLiteral("Nexoscan"));
    // The window cannot be resized; every geometry below assumes this fixed size.
    setGeometry(0, 0, 1024, 768);
    setFixedSize(1024, 768);
    fill(this, ConsoleColours::Silver);
    setAutoFillBackground(true);

    // Heights 81 + 537 + 150 add up to the full 768 px height, with no gaps between the panels.
    PanelStatus = panel(this, "PanelStatus", QRect(0, 0, 1024, 81));
    PanelMain = panel(this, "PanelMain", QRect(0, 81, 1024, 537));
    PanelBottom = panel(this, "PanelBottom", QRect(0, 618, 1024, 150));
    PanelStatus->setAccessibleName(QStringLiteral("PanelStatus"));
    PanelMain->setAccessibleName(QStringLiteral("PanelMain"));
    PanelBottom->setAccessibleName(QStringLiteral("PanelBottom"));

    // Status panel: logo, clock, the running state's buttons.
    ImgNexo = label(PanelStatus, "ImgNexo", QString(), QRect(429, 10, 180, 60), 12);
    ImgNexo->setPixmap(logoPicture());
    ImgNexo->setCursor(Qt::PointingHandCursor);
    ImgNexo->setAccessibleName(QStringLiteral("Tintor"));
    // Clicks on the logo are caught in eventFilter and handled by ImgNexoClick.
    ImgNexo->installEventFilter(this);
    // Starts hidden; after that its visibility comes from the display's visible flags through
    // controlWidget, as it does for lDist, lCont and lSetupColor.
    lSimulation
        = label(PanelStatus, "lSimulation", QStringLiteral("Demo"), QRect(589, 24, 100, 32), 24, true);
    lSimulation->hide();
    lDist = label(PanelStatus, "lDist", QStringLiteral("0 m"), QRect(480, 20, 210, 40), 28, true);
    lDist->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lDist->hide();
    lTime = label(PanelStatus, "lTime", QString(), QRect(860, 8, 150, 32), 24, true);
    lTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lDate = label(PanelStatus, "lDate", QString(), QRect(860, 42, 150, 28), 18, true);
    lDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnColorSetup
        = button(PanelStatus, "btnColorSetup", QStringLiteral("Colors"), 1001, QRect(10, 14, 120, 52));
    btnStripe = button(PanelStatus, "btnStripe", QStringLiteral("Stripe"), 1003, QRect(140, 14, 120, 52));
    btnStop = button(PanelStatus, "btnStop", QStringLiteral("Stop"), StopTag, QRect(700, 14, 144, 52));

    // Main panel: job, status light, notices, run and set-up buttons; the colour panels.
    lRecipe = label(PanelMain, "lRecipe", QString(), QRect(150, 405, 700, 36), 28, true);
    lRecipe->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lStatus = label(PanelMain, "lStatus", QStringLiteral("OK"), QRect(20, 363, 110, 36), 24, true);
    lStatus->setAlignment(Qt::AlignCenter);
    lStatus->setFrameShape(QFrame::Panel);
    lStatus->setFrameShadow(QFrame::Sunken);
    lStatus->setAutoFillBackground(true);
    lStatus->setCursor(Qt::PointingHandCursor);
    lStatus->installEventFilter(this);
    lCont = label(PanelMain, "lCont", QStringLiteral("Continue"), QRect(150, 363, 200, 36), 28, true, 1020);
    lCont->setAlignment(Qt::AlignCenter);
    lCont->setAutoFillBackground(true);
    fill(lCont, look::amber);
    lCont->hide();
    lSetupColor = label(
        PanelMain, "lSetupColor", QStringLiteral("Please insert"), QRect(360, 363, 480, 36), 24, true, 1020);
    lSetupColor->setAlignment(Qt::AlignCenter);
    lSetupColor->hide();

    // Start, Run, Continue and Set share one spot, as do Position, Back and Auto. refresh shows
    // only those the display marks visible, so the console must never mark two of one spot at
    // once.
    btnStart = button(PanelMain, "btnStart", QStringLiteral("Start"), 1007, QRect(864, 20, 144, 52));
    btnOK = button(PanelMain, "btnOK", QStringLiteral("Run"), 1011, QRect(864, 20, 144, 52));
    btnCont = button(PanelMain, "btnCont", QStringLiteral("Continue"), 1012, QRect(864, 20, 144, 52));
    btnPos = button(PanelMain, "btnPos", QStringLiteral("Position"), 1009, QRect(864, 84, 144, 52));
    btnBack = button(PanelMain, "btnBack", QStringLiteral("Back"), 1010, QRect(864, 84, 144, 52));
    btnReset = button(PanelMain, "btnReset", QStringLiteral("Reset"), 1008, QRect(864, 148, 144, 52));
    btnSetupColor = button(PanelMain, "btnSetupColor", QStringLiteral("Set"), 1103, QRect(864, 20, 144, 52));
    btnAuto = button(PanelMain, "btnAuto", QStringLiteral("Auto"), 0, QRect(864, 84, 144, 52));
    btnSetupColorExit
        = button(PanelMain, "btnSetupColorExit", QStringLiteral("Back"), 1010, QRect(864, 148, 144, 52));
    btnClose = button(PanelMain, "btnClose", QStringLiteral("Exit"), 1002, QRect(864, 470, 144, 52));
    // The arrow buttons are plain tool buttons without the image style; their hold-to-repeat is
    // wired further down.
    btnColorUp = new QToolButton(PanelMain);
    btnColorUp->setObjectName(QStringLiteral("btnColorUp"));
    btnColorUp->setArrowType(Qt::UpArrow);
    btnColorUp->setGeometry(864, 230, 56, 56);
    btnColorUp->setAccessibleName(QStringLiteral("Up"));
    btnColorDown = new QToolButton(PanelMain);
    btnColorDown->setObjectName(QStringLiteral("btnColorDown"));
    btnColorDown->setArrowType(Qt::DownArrow);
    btnColorDown->setGeometry(864, 300, 56, 56);
    btnColorDown->setAccessibleName(QStringLiteral("Down"));

    // Bottom panel: connection, press link, head images, alarm list and status line.
    lConStat
        = label(PanelBottom, "lConStat", QStringLiteral("Connection"), QRect(10, 6, 150, 22), 16, true, 1030);
    lConStat->setCursor(Qt::PointingHandCursor);
    lHeadLink = label(PanelBottom, "lHeadLink", QString(), QRect(10, 26, 485, 24), 11);
    lHeadLink->setWordWrap(true);
    lHeadLink->setAccessibleName(QStringLiteral("Head link"));
    lLamp = label(PanelBottom, "lLamp", QString(), QRect(215, 50, 165, 18), 9);
    lLamp->setAccessibleName(QStringLiteral("Signal lamp"));
    lError = label(PanelBottom, "lError", QString(), QRect(380, 76, 118, 34), 8);
    lError->setWordWrap(true);
    lError->setStyleSheet(QStringLiteral("color: red;"));
    lError->setAccessibleName(QStringLiteral("Print System error"));
    lMeasurment = label(PanelBottom, "lMeasurment", QStringLiteral("Measuring heads"), QRect(10, 50, 200, 20),
        14, true, 1032);
    // Each head position gets three labels stacked at the same place, x = 10 + 50·h (the third
    // head, h = 2, sits at x 110). LayoutPanels shows the unused picture, while refresh chooses
    // between the present and lost pictures.
    for (int h = 0; h < HeadPositions; ++h) {
        const QRect place(10 + 50 * h, 68, 44, 44);
        const QString number = QString::number(h + 1);
        // Created with an empty name and then renamed with the head number, because the name
        // helper only takes a fixed string.
        TinCdis[h] = label(PanelBottom, "", QString(), place, 12);
        TinCdis[h]->setObjectName(QStringLiteral("TinC%1dis").arg(number));
        TinCdis[h]->setPixmap(headPicture(HeadPicture::Unused, h + 1));
        TinCdis[h]->setAccessibleName(QStringLiteral("Head %1: slot unused").arg(number));
        TinC[h] = label(PanelBottom, "", QString(), place, 12);
        TinC[h]->setObjectName(QStringLiteral("TinC%1").arg(number));
        TinC[h]->setPixmap(headPicture(HeadPicture::Present, h + 1));
        TinC[h]->setAccessibleName(QStringLiteral("Head %1").arg(number));
        TinCErr[h] = label(PanelBottom, "", QString(), place, 12);
        TinCErr[h]->setObjectName(QStringLiteral("TinC%1Err").arg(number));
        TinCErr[h]->setPixmap(headPicture(HeadPicture::Lost, h + 1));
        TinCErr[h]->setAccessibleName(QStringLiteral("Head %1 lost").arg(number));
        TinCErr[h]->hide();
    }
    lPrintSys = label(
        PanelBottom, "lPrintSys", QStringLiteral("Print System"), QRect(380, 6, 120, 22), 14, true, 1031);
    ImgPrint = label(PanelBottom, "ImgPrint", QString(), QRect(390, 30, 44, 44), 12);
    ImgPrint->setPixmap(headPicture(HeadPicture::Press, 0));
    ImgPrint->setAccessibleName(QStringLiteral("Print System"));
    // Sits exactly over ImgPrint; showPressLink decides which of the two is on top and shown.
    ImgPrintCon = label(PanelBottom, "ImgPrintCon", QString(), QRect(390, 30, 44, 44), 12);
    ImgPrintCon->setPixmap(headPicture(HeadPicture::PressConnected, 0));
    ImgPrintCon->setAccessibleName(QStringLiteral("Print System connected"));
    ImgPrintCon->hide();
    lPrintSys->hide();
    ImgPrint->hide();
    // A placeholder table that attachAlarmList replaces with an AlarmListView at the same
    // geometry.
    sgAlarm = new QTableWidget(1, 3, PanelBottom);
    sgAlarm->setObjectName(QStringLiteral("sgAlarm"));
    sgAlarm->setAccessibleName(QStringLiteral("Alarms"));
    sgAlarm->setGeometry(500, 4, 460, 104);
    sgAlarm->horizontalHeader()->hide();
    sgAlarm->verticalHeader()->hide();
    sgAlarm->setColumnWidth(0, 120);
    sgAlarm->setColumnWidth(1, 80);
    sgAlarm->horizontalHeader()->setStretchLastSection(true);
    sgAlarm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnUp = new QToolButton(PanelBottom);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setGeometry(966, 4, 48, 50);
    btnUp->setAccessibleName(QStringLiteral("Alarms up"));
    btnDown = new QToolButton(PanelBottom);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setGeometry(966, 58, 48, 50);
    btnDown->setAccessibleName(QStringLiteral("Alarms down"));
    StatusMsgPanel = label(PanelBottom, "StatusMsgPanel", QString(), QRect(0, 112, 1024, 38), 20, true);
    StatusMsgPanel->setAutoFillBackground(true);
    StatusMsgPanel->setFrameShape(QFrame::Panel);
    StatusMsgPanel->setFrameShadow(QFrame::Sunken);
    StatusMsgPanel->setAccessibleName(QStringLiteral("Status"));

    // Never shown; FitCaptionSize uses only its font.
    DummyL = label(this, "DummyL", QString(), QRect(0, 0, 10, 10), 12, true);
    DummyL->setFont(QFont(QStringLiteral("Arial"), 18));
    DummyL->hide();
    MemoDe = new QPlainTextEdit(this);
    MemoDe->setObjectName(QStringLiteral("MemoDe"));
    MemoDe->setAccessibleName(QStringLiteral("Diagnostics"));
    MemoDe->setGeometry(10, 90, 300, 200);
    MemoDe->setReadOnly(true);
    MemoDe->hide();
    // Mouse events of a scroll area such as QPlainTextEdit arrive at its viewport, so the filter
    // goes there rather than on MemoDe itself.
    MemoDe->viewport()->installEventFilter(this);

    // Filled here so the clock is not blank until the first one-second timer tick.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    lDate->setText(locale.toString(now.date(), QLocale::ShortFormat));
    lTime->setText(locale.toString(now.time(), QLocale::ShortFormat));
    // The log folder is created before the logs are opened.
    QDir().mkpath(logFolder());
    context_.logs.errlog();
    context_.logs.connlog();
    // A configuration step is required whenever no head-count setting has been stored yet.
    context_.flags.configurationRequired = !context_.settings().storedMkcount().has_value();
    // console_ is still null here, so the first layout takes its head and unit counts from the
    // settings.
    CreatePanels();
    hatch_ = CreateHatch();

    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, &TFrmMain::updateClock);
    clock_->start(1000);
    repeatTimer_ = new QtConsoleTimer(AutoRepeat::FirstDelay, this);
    autoRepeat_ = new AutoRepeat(repeatTimer_, this);
    connect(autoRepeat_, &AutoRepeat::repeatClick, this, &TFrmMain::repeatClick);

    // Presses go to the console's logic (ignored until it is attached).
    const auto on = [this](QAbstractButton *b, auto work) {
        connect(b, &QAbstractButton::clicked, this, [this, work] {
            if (console_)
                work(*console_);
        });
    };
    on(btnStart, [](ConsoleCycle &c) { c.btnStartClick(); });
    on(btnBack, [](ConsoleCycle &c) { c.btnBackClick(); });
    on(btnOK, [](ConsoleCycle &c) { c.btnOKClick(); });
    on(btnStop, [](ConsoleCycle &c) { c.btnStopClick(); });
    on(btnReset, [](ConsoleCycle &c) { c.btnResetClick(); });
    on(btnPos, [](ConsoleCycle &c) { c.btnPosClick(); });
    on(btnCont, [](ConsoleCycle &c) { c.supervisor().btnContClick(); });
    on(btnColorSetup, [](ConsoleCycle &c) { c.btnColorSetupClick(); });
    // The stripe button talks to the stripe window, not the console, and works only after
    // attachStripes.
    connect(btnStripe, &QPushButton::clicked, this, [this] {
        if (stripes_) {
            stripes_->fieldInfo()->hide();
            stripes_->view().btnStripeClick();
        }
    });
    on(btnSetupColor, [](ConsoleCycle &c) {
        c.panels().btnSetupColorClick();
        c.notifyChanged();
    });
    on(btnSetupColorExit, [](ConsoleCycle &c) { c.btnSetupColorExitClick(); });
    on(btnAuto, [](ConsoleCycle &c) { c.btnAutoClick(); });
    connect(btnClose, &QPushButton::clicked, this, &TFrmMain::btnCloseClick);
    // Held, they repeat their click (the click of the press itself comes on release).
    connect(
        btnColorUp, &QToolButton::pressed, autoRepeat_, [this] { autoRepeat_->press(AutoRepeat::ColourUp); });
    connect(btnColorDown, &QToolButton::pressed, autoRepeat_,
        [this] { autoRepeat_->press(AutoRepeat::ColourDown); });
    connect(btnUp, &QToolButton::pressed, autoRepeat_, [this] { autoRepeat_->press(AutoRepeat::AlarmUp); });
    connect(
        btnDown, &QToolButton::pressed, autoRepeat_, [this] { autoRepeat_->press(AutoRepeat::AlarmDown); });
    // Releasing any of the four arrows stops the repeat, whichever arrow started it.
    for (QToolButton *b : { btnColorUp, btnColorDown, btnUp, btnDown })
        connect(b, &QToolButton::released, autoRepeat_, &AutoRepeat::release);
    // Each of these handlers runs both on the real click at release and on every clicked signal
    // emitted by repeatClick while the arrow is held.
    on(btnColorUp, [](ConsoleCycle &c) {
        c.panels().btnColorUpClick();
        c.notifyChanged();
    });
    on(btnColorDown, [](ConsoleCycle &c) {
        c.panels().btnColorDownClick();
        c.notifyChanged();
    });
    // These scroll the placeholder table; attachAlarmList replaces them with the model's own
    // handlers.
    connect(btnUp, &QToolButton::clicked, this, [this] { sgAlarm->scrollToTop(); });
    connect(btnDown, &QToolButton::clicked, this, [this] { sgAlarm->scrollToBottom(); });
    // With no console yet, this only paints the status line lime.
    refresh();
}

// Creates, for each head 1..HeadPositions and each unit 1..Units, a colour button, a deviation box
// and a reference edit, all hidden, stored at [h-1][u-1]. Button and edit carry the tag 100·h + u,
// so head 2, unit 3 becomes 203, which the console's panels decode through TagOf.
void TFrmMain::CreatePanels()
{
    for (int h = 1; h <= HeadPositions; ++h)
        for (int u = 1; u <= Units; ++u) {
            auto *b = new ColourPanelButton(PanelMain);
            b->setObjectName(QStringLiteral("btnColor%1").arg(100 * h + u));
            b->setFont(look::arialPx(24, true));
            b->resize(56, 47);
            SetTag(b, 100 * h + u);
            b->setAccessibleName(QStringLiteral("Head %1 unit %2").arg(h).arg(u));
            b->hide();
            // The outcome is taken before notifyChanged, and the selected field and head are read
            // afterwards, so the trend-chart request carries the selection this click made.
            connect(b, &QToolButton::clicked, this, [this, b] {
                if (console_) {
                    ColourPanels &panels = console_->panels();
                    const bool trend
                        = panels.btnColorClick(TagOf(b)) == ColourPanels::SelectOutcome::ShowTrend;
                    console_->notifyChanged();
                    if (trend)
                        emit trendChartRequested(panels.selected().field, panels.selected().head);
                }
            });
            colourButton[h - 1][u - 1] = b;
            auto *d = new QLabel(PanelMain);
            d->setObjectName(QStringLiteral("lColorDiff%1").arg(100 * h + u));
            d->setFont(look::arialPx(19));
            d->setAlignment(Qt::AlignCenter);
            d->setFrameShape(QFrame::Panel);
            d->setFrameShadow(QFrame::Sunken);
            d->setAutoFillBackground(true);
            d->resize(56, 28);
            d->setAccessibleName(QStringLiteral("Deviation head %1 unit %2").arg(h).arg(u));
            d->hide();
            deviationBox[h - 1][u - 1] = d;
            auto *e = new QLineEdit(PanelMain);
            e->setObjectName(QStringLiteral("eColor%1").arg(100 * h + u));
            e->setFont(QFont(QStringLiteral("Arial"), 14));
            SetTag(e, 100 * h + u);
            e->setAccessibleName(QStringLiteral("Reference head %1 unit %2").arg(h).arg(u));
            e->installEventFilter(this);
            e->hide();
            // Text placed by assistive technology (setText) counts like typed text.
            connect(e, &QLineEdit::textChanged, this, [this, e, h, u](const QString &text) {
                if (console_)
                    console_->panels().slot(u, h).editText = text;
                (void)e;
            });
            referenceEdit[h - 1][u - 1] = e;
        }
    // One number label per unit column; their text widths feed the layout.
    for (int u = 1; u <= Units; ++u) {
        columnNumber[u - 1] = label(PanelMain, "", QString::number(u), QRect(0, 0, 40, 29), 24, true);
        columnNumber[u - 1]->setObjectName(QStringLiteral("lColumn%1").arg(u));
        columnNumber[u - 1]->setAccessibleName(QStringLiteral("Unit %1").arg(u));
        columnNumber[u - 1]->hide();
    }
    LayoutPanels();
}

// Head and unit counts come from the attached console's state, or from the settings when none is
// attached, so this runs again in attachConsole.
void TFrmMain::LayoutPanels()
{
    const Settings settings = context_.settings();
    const int heads = console_ ? console_->state().headCount : HeadCountFromSetting(settings.mkcount());
    const int units
        = console_ ? console_->state().colourUnits : ColourUnitsFromSetting(settings.storedVcount());
    // Direction values above 1 are treated as 0: a 2 becomes 0, while 0 and 1 are kept.
    const int direction = settings.direction() > 1 ? 0 : settings.direction();
    // Pixel widths of the column numbers in their own font, passed on so the layout can centre
    // them.
    std::array<int, Units> widths {};
    for (int u = 0; u < Units; ++u)
        widths[u] = QFontMetrics(columnNumber[u]->font()).horizontalAdvance(columnNumber[u]->text());
    const PanelLayout layout = tintor::LayoutPanels(settings.presstype(), direction, units, heads, widths);
    for (int h = 0; h < HeadPositions; ++h)
        for (int u = 0; u < Units; ++u) {
            // Only used slots move; unused ones keep their old geometry but are hidden.
            const bool used = layout.used(h + 1, u + 1);
            if (used) {
                colourButton[h][u]->setGeometry(layout.button[h][u]);
                deviationBox[h][u]->setGeometry(layout.deviation[h][u]);
                // The reference edit takes the deviation box's place; refresh shows one or the
                // other.
                referenceEdit[h][u]->setGeometry(layout.deviation[h][u]);
            }
            colourButton[h][u]->setVisible(used);
            deviationBox[h][u]->setVisible(used);
            // Every edit is hidden here; refresh shows the used ones again when the display asks
            // for reference edits.
            referenceEdit[h][u]->hide();
        }
    for (int u = 0; u < Units; ++u) {
        columnNumber[u]->resize(widths[u] + 4, 29);
        columnNumber[u]->move(layout.column[u].left, layout.column[u].top);
        columnNumber[u]->setVisible(layout.column[u].visible);
    }
    lSetupColor->move(lSetupColor->x(), layout.setupColorTop);
    lCont->move(lCont->x(), layout.contTop);
    lStatus->move(lStatus->x(), layout.statusTop);
    lRecipe->move(lRecipe->x(), layout.recipeTop);
    btnColorUp->move(layout.colorUpDownLeft, btnColorUp->y());
    btnColorDown->move(layout.colorUpDownLeft, btnColorDown->y());
    // All run and set-up buttons line up in one column whose left edge depends on the layout.
    for (QPushButton *b : { btnSetupColor, btnAuto, btnSetupColorExit, btnOK, btnStart, btnBack, btnPos,
             btnCont, btnReset, btnClose })
        b->move(layout.runButtonsLeft, b->y());
    for (int h = 0; h < HeadPositions; ++h)
        TinCdis[h]->setVisible(layout.unusedImageVisible[h]);
}

// Maps a ConsoleControl index to its widget. Count and any value with no case give null, which
// refresh skips.
QWidget *TFrmMain::controlWidget(int index) const
{
    switch (static_cast<ConsoleControl>(index)) {
    case C::btnStart:
        return btnStart;
    case C::btnReset:
        return btnReset;
    case C::btnPos:
        return btnPos;
    case C::btnOK:
        return btnOK;
    case C::btnBack:
        return btnBack;
    case C::btnCont:
        return btnCont;
    case C::btnStop:
        return btnStop;
    case C::btnClose:
        return btnClose;
    case C::btnColorSetup:
        return btnColorSetup;
    case C::btnStripe:
        return btnStripe;
    case C::btnSetupColor:
        return btnSetupColor;
    case C::btnSetupColorExit:
        return btnSetupColorExit;
    case C::btnAuto:
        return btnAuto;
    case C::btnColorUp:
        return btnColorUp;
    case C::btnColorDown:
        return btnColorDown;
    case C::lCont:
        return lCont;
    case C::lSetupColor:
        return lSetupColor;
    case C::lDist:
        return lDist;
    case C::lSimulation:
        return lSimulation;
    case C::lPrintSys:
        return lPrintSys;
    case C::ImgPrint:
        return ImgPrint;
    case C::Count:
        break;
    }
    return nullptr;
}

// Passing null only clears the pointer. Destruction of the console also clears it, so no later
// click or refresh uses a dead object.
void TFrmMain::attachConsole(ConsoleCycle *console)
{
    console_ = console;
    if (!console_)
        return;
    connect(console_, &ConsoleCycle::changed, this, &TFrmMain::refresh);
    connect(console_, &QObject::destroyed, this, [this] { console_ = nullptr; });
    LayoutPanels();
    refresh();
}

// Each setter below is guarded by a comparison, so a refresh that finds nothing changed leaves
// every widget untouched.
void TFrmMain::refresh()
{
    if (!console_) {
        fill(StatusMsgPanel, ConsoleColours::Lime);
        return;
    }
    const ConsoleDisplay &d = console_->display();
    for (int i = 0; i < ConsoleControlCount; ++i)
        if (QWidget *w = controlWidget(i))
            setVisibleIfChanged(w, d.visible[static_cast<size_t>(i)]);
    setTextIfChanged(lRecipe, d.recipe);
    // An empty text keeps the previous one on screen rather than blanking the label; the distance
    // below works the same way.
    if (!d.contText.isEmpty())
        setTextIfChanged(lCont, d.contText);
    setTextIfChanged(lSetupColor, d.setupColorText);
    setStyleIfChanged(lSetupColor, QStringLiteral("color: %1;").arg(d.setupColorColour.name()));
    // A new caption also gets a point size that fits the button: a long caption on the 144 px
    // button shrinks from 18 pt until it fits 109 px.
    if (!d.contCaption.isEmpty() && btnCont->text() != d.contCaption) {
        btnCont->setText(d.contCaption);
        QFont f = btnCont->font();
        f.setPointSize(FitCaptionSize(btnCont->width(), d.contCaption));
        btnCont->setFont(f);
    }
    if (btnCont->toolTip() != d.contHint)
        btnCont->setToolTip(d.contHint);
    setTextIfChanged(StatusMsgPanel, d.statusText);
    fill(StatusMsgPanel, d.statusColour);
    setTextIfChanged(lStatus, d.statusLightText);
    fill(lStatus, d.statusLightColour);
    fill(PanelStatus, d.panelStatusColour);
    fill(PanelMain, d.panelMainColour);
    // The demo label travels with the logo, always 160 px to its right.
    if (ImgNexo->x() != d.imgNexoLeft) {
        ImgNexo->move(d.imgNexoLeft, ImgNexo->y());
        lSimulation->move(d.imgNexoLeft + 160, lSimulation->y());
    }
    if (!d.distance.isEmpty())
        setTextIfChanged(lDist, d.distance);
    // Lost overrides present, and heads at or beyond the console's head count never show as
    // present. With a head count of 3, index 3 stays hidden even when it is flagged present.
    for (int h = 0; h < HeadPositions; ++h) {
        setVisibleIfChanged(TinCErr[h], d.headLostShown[h]);
        setVisibleIfChanged(
            TinC[h], d.headPresentShown[h] && !d.headLostShown[h] && h < console_->state().headCount);
    }
    const QString columnStyle = QStringLiteral("color: %1;").arg(d.columnNumberColour.name());
    for (QLabel *n : columnNumber)
        setStyleIfChanged(n, columnStyle);

    ColourPanels &panels = console_->panels();
    for (int h = 1; h <= HeadPositions; ++h)
        for (int u = 1; u <= Units; ++u) {
            ColourPanelButton *b = colourButton[h - 1][u - 1];
            // Hidden slots that are also unused are skipped. A slot still visible but no longer
            // used is processed, so its edit and box get hidden.
            if (!b->isVisibleTo(PanelMain) && !panels.used(u, h))
                continue;
            const PanelSlot &s = panels.slot(u, h);
            b->setColours(s.buttonColour, s.buttonFontColour);
            if (b->text() != s.buttonText)
                b->setText(s.buttonText);
            QLabel *box = deviationBox[h - 1][u - 1];
            setTextIfChanged(box, s.deviationText);
            fill(box, s.deviationColour);
            QLineEdit *e = referenceEdit[h - 1][u - 1];
            const bool used = panels.used(u, h);
            setVisibleIfChanged(e, used && d.referenceEdits);
            setVisibleIfChanged(box, used && !d.referenceEdits);
            // Setting the text fires textChanged, which writes the same text back into the slot;
            // the equality check prevents a loop.
            if (e->text() != s.editText)
                e->setText(s.editText);
            if (e->isEnabled() != s.editEnabled)
                e->setEnabled(s.editEnabled);
            setStyleIfChanged(e, QStringLiteral("background-color: %1;").arg(s.editColour.name()));
        }
    // The field picked in the stripe view waits for a panel under a cursor of its own.
    const Qt::CursorShape shape = d.busy ? Qt::WaitCursor
        : panels.hasPendingAssignment()  ? Qt::DragCopyCursor
                                         : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    if (isEnabled() != d.enabled)
        setEnabled(d.enabled);
    if (stripes_) {
        const StripeView &view = stripes_->view();
        if (btnStripe->text() != view.stripeCaption() && !view.stripeCaption().isEmpty()) {
            btnStripe->setText(view.stripeCaption());
            QFont f = btnStripe->font();
            f.setPointSize(FitCaptionSize(btnStripe->width(), view.stripeCaption()));
            btnStripe->setFont(f);
        }
        if (btnStripe->toolTip() != view.stripeHint())
            btnStripe->setToolTip(view.stripeHint());
        // Red while a field of the run display is in alarm.
        if (btnStripe->property("red").toBool() != view.alarm()) {
            btnStripe->setProperty("red", view.alarm());
            if (view.alarm())
                btnStripe->setStyleSheet(QStringLiteral(
                    "QAbstractButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ff8080, "
                    "stop:1 #e00000); border: 1px solid #700000; border-radius: 6px; color: white; }"
                    "QAbstractButton:pressed { background: #a00000; }"));
            else
                look::styleImageButton(btnStripe, 22);
            btnStripe->setAccessibleDescription(
                view.alarm() ? QStringLiteral("A field is in alarm") : QString());
        }
    }
    // Accessible names follow the captions, in every language; the set-up's "Back" is told apart
    // from the ready console's.
    for (QAbstractButton *b : findChildren<QPushButton *>()) {
        const QString name = b == btnSetupColorExit && !b->text().isEmpty()
            ? b->text() + QStringLiteral(" (colour set-up)")
            : b->text();
        if (!name.isEmpty() && b->accessibleName() != name)
            b->setAccessibleName(name);
    }
    for (QLabel *l :
        { lRecipe, lCont, lSetupColor, lConStat, lPrintSys, lMeasurment, lTime, lDate, lDist, lSimulation }) {
        // Labels with no text fall back to their object name, so their accessible name is never
        // empty.
        const QString name = l->text().isEmpty() ? l->objectName() : l->text();
        if (l->accessibleName() != name)
            l->setAccessibleName(name);
    }
    const QString light = QStringLiteral("Status light: ") + lStatus->text();
    if (lStatus->accessibleName() != light)
        lStatus->setAccessibleName(light);
}

void TFrmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    lTime->setText(locale.toString(now.time(), QLocale::ShortFormat));
    lDate->setText(locale.toString(now.date(), QLocale::ShortFormat));
}

// Any id other than the four arrows stops the repeat instead of clicking.
void TFrmMain::repeatClick(int button)
{
    QToolButton *held = nullptr;
    switch (button) {
    case AutoRepeat::ColourUp:
        held = btnColorUp;
        break;
    case AutoRepeat::ColourDown:
        held = btnColorDown;
        break;
    case AutoRepeat::AlarmUp:
        held = btnUp;
        break;
    case AutoRepeat::AlarmDown:
        held = btnDown;
        break;
    default:
        autoRepeat_->release();
        return;
    }
    // The button's click handlers, without the press and release that would end the repeat.
    emit held->clicked(false);
}

// The work runs only on the first show.
void TFrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // After the window is on screen, so the messages of these steps appear above it.
    QTimer::singleShot(0, this, [this] {
        firstShow_->run();
        if (console_)
            console_->show();
    });
}

// ShutdownConsole(true) may refuse, and the window then stays open. closing_ tells closeEvent that
// the console has already been shut down.
void TFrmMain::btnCloseClick()
{
    if (console_ && !console_->ShutdownConsole(true))
        return;
    closing_ = true;
    close();
}

// A close that did not come through the Exit button, such as one from the window manager, shuts
// the console down with false and is not refused. Every close then runs the shutdown sequence and
// quits the application.
void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (!closing_) {
        closing_ = true;
        if (console_)
            console_->ShutdownConsole(false);
    }
    shutdown_.run();
    event->accept();
    QCoreApplication::quit();
}

// Releases on the logo and the status light are consumed. A release on the diagnostics box copies
// its whole text to the clipboard and turns it lime, yet is passed on so normal text handling
// continues.
bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ImgNexo) {
            ImgNexoClick();
            return true;
        }
        if (watched == lStatus && console_) {
            console_->supervisor().lStatusClick();
            console_->notifyChanged();
            return true;
        }
        if (watched == MemoDe->viewport()) {
            QApplication::clipboard()->setText(MemoDe->toPlainText());
            MemoDe->setStyleSheet(QStringLiteral("background-color: lime;"));
            return false;
        }
    }
    // A focus or press on any filtered line edit (only the reference edits have this filter)
    // selects its slot by tag. The event is still passed on, so the edit receives focus as usual.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && console_) {
            console_->panels().eColorClick(TagOf(e));
            console_->notifyChanged();
        }
    return QWidget::eventFilter(watched, event);
}

void TFrmMain::ImgNexoClick()
{
    if (splash_)
        splash_->showAs(1);
}

// The message number becomes text through the context, and the answer comes from the shared
// dialogs.
bool ScreenConsoleDialogs::confirm(int message)
{
    return context_.dialogs.confirm(context_.message(message));
}

void ScreenConsoleDialogs::inform(int message)
{
    context_.dialogs.information(context_.message(message));
}

// Does nothing when no info dialog has been provided; closeWait behaves the same way.
void ScreenConsoleDialogs::showWait(int message)
{
    if (dialogs_.info)
        dialogs_.info->showWait(context_.message(message));
}

void ScreenConsoleDialogs::closeWait()
{
    if (dialogs_.info)
        dialogs_.info->close();
}

// An empty text clears the label instead of leaving the prefix alone on screen.
void TFrmMain::showLampLights(const QString &text)
{
    lLamp->setText(text.isEmpty() ? QString() : QStringLiteral("Lamp: %1").arg(text));
}

// The connected picture appears only while the plain press picture is itself shown, and it is
// raised above it because both share one geometry.
void TFrmMain::showPressLink(bool connectedShown)
{
    ImgPrintCon->setVisible(connectedShown && ImgPrint->isVisible());
    if (connectedShown)
        ImgPrintCon->raise();
}

// The tooltip repeats the text, since the small 8 px box may cut a long message off.
void TFrmMain::showPressError(const QString &text)
{
    lError->setText(text);
    lError->setToolTip(text);
}

// Destruction of the stripe window clears the pointer; the refresh picks up its caption, hint and
// alarm colour at once.
void TFrmMain::attachStripes(TFrmStripe *stripes)
{
    stripes_ = stripes;
    if (stripes_)
        connect(stripes_, &QObject::destroyed, this, [this] { stripes_ = nullptr; });
    refresh();
}

// Runs only once; later calls are ignored. The view takes the placeholder's place. Each disconnect
// removes every clicked connection from that arrow to this window, which are only the two scroll
// lambdas. The model is captured by reference, so it must outlive the arrow buttons.
void TFrmMain::attachAlarmList(AlarmListModel &model)
{
    if (alarmList)
        return;
    alarmList = new AlarmListView(model, PanelBottom);
    alarmList->setObjectName(QStringLiteral("sgAlarm"));
    alarmList->setAccessibleName(QStringLiteral("Alarms"));
    alarmList->setGeometry(sgAlarm->geometry());
    sgAlarm->hide();
    alarmList->show();
    disconnect(btnUp, &QToolButton::clicked, this, nullptr);
    disconnect(btnDown, &QToolButton::clicked, this, nullptr);
    connect(btnUp, &QToolButton::clicked, this, [&model] { model.btnUpClick(); });
    connect(btnDown, &QToolButton::clicked, this, [&model] { model.btnDownClick(); });
}

void TFrmMain::showHeadLink(const QString &text)
{
    lHeadLink->setText(text);
}

} // namespace tintor
