/*
 * Builds the main window by hand: three stacked panels, a drawn logo, a head-link label, a clock
 * refreshed each second and an exit button. Creating it opens both logs and marks the first-start
 * configuration as required when no head count is stored. On its first show it runs the
 * MainScreenStart steps from the event loop. Closing runs the shutdown sequence once and quits the
 * application, and releasing the mouse on the logo shows the splash again.
 */
#include "TFrmMain.h"

#include "MainScreenStart.h"
#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "ScreenLook.h"
#include "Settings.h"
#include "ShutdownSequence.h"
#include "Tag.h"
#include "TfrmSplash.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace tintor
{

// The destructor clears this only while it still points at that instance.
TFrmMain *FrmMain = nullptr;

namespace
{

QWidget *panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setAutoFillBackground(true);
    return widget;
}

QPixmap logoPicture()
{
    // Drawn at run time: four 12-pixel squares 14 pixels apart (x = 4, 18, 32, 46, y = 40) under
    // the program name.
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

} // namespace

TFrmMain::TFrmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , firstShow_(new MainScreenStart)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Nexoscan"));
    setGeometry(0, 0, 1024, 768);
    setFixedSize(1024, 768);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);

    // The panels stack without gaps, at 0–81, 81–618 and 618–768, filling the fixed 768-pixel
    // height.
    PanelStatus = panel(this, "PanelStatus", QRect(0, 0, 1024, 81));
    PanelMain = panel(this, "PanelMain", QRect(0, 81, 1024, 537));
    PanelBottom = panel(this, "PanelBottom", QRect(0, 618, 1024, 150));

    ImgNexo = new QLabel(PanelStatus);
    ImgNexo->setObjectName(QStringLiteral("ImgNexo"));
    ImgNexo->setGeometry(12, 10, 180, 60);
    ImgNexo->setPixmap(logoPicture());
    ImgNexo->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so the window filters its events (see eventFilter).
    ImgNexo->installEventFilter(this);

    lHeadLink = new QLabel(PanelStatus);
    lHeadLink->setObjectName(QStringLiteral("lHeadLink"));
    lHeadLink->setGeometry(210, 8, 640, 64);
    lHeadLink->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lHeadLink->setWordWrap(true);
    lHeadLink->setFont(look::arialPx(16, true));

    lTime = new QLabel(PanelStatus);
    lTime->setObjectName(QStringLiteral("lTime"));
    lTime->setGeometry(860, 8, 150, 32);
    lTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lTime->setFont(look::arialPx(24, true));
    lDate = new QLabel(PanelStatus);
    lDate->setObjectName(QStringLiteral("lDate"));
    lDate->setGeometry(860, 42, 150, 28);
    lDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lDate->setFont(look::arialPx(18, true));

    btnClose = new QPushButton(QStringLiteral("Exit"), PanelBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(864, 92, 144, 47);
    // Language rows with tag 1002 set this button's caption and hint.
    SetTag(btnClose, 1002);
    look::styleImageButton(btnClose, 24);
    // Exit only closes the window; closeEvent does the shutdown.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, &TFrmMain::updateClock);
    clock_->start(1000);
    // Called once at once, so the labels are not empty for the first second.
    updateClock();

    // Creation: both logs exist from here on; a head count outside 1 to 4 calls for the
    // first-start configuration.
    Errlog();
    Connlog();
    processFlags().configurationRequired = !Settings().storedMkcount().has_value();

    // Does nothing when no splash exists.
    firstShow_->closeSplash = [] {
        if (frmSplash)
            frmSplash->close();
    };
    firstShow_->bringMainToFront = [this] {
        raise();
        activateWindow();
    };
}

void TFrmMain::showHeadLink(const QString &text)
{
    lHeadLink->setText(text);
}

TFrmMain::~TFrmMain()
{
    // The first-show steps are owned through a raw pointer and freed only here.
    delete firstShow_;
    if (FrmMain == this)
        FrmMain = nullptr;
}

void TFrmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    // Uses the default locale at each tick, in its short time and date formats.
    lTime->setText(locale.toString(now.time(), QLocale::ShortFormat));
    lDate->setText(locale.toString(now.date(), QLocale::ShortFormat));
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again on each re-show; the flag limits the start steps to the first one.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // After the window is on screen, so the messages of these steps appear above it.
    QTimer::singleShot(0, this, [this] { firstShow_->run(); });
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // The flag keeps the shutdown sequence from running a second time if another close event
    // arrives.
    if (!closing_) {
        closing_ = true;
        ProgramShutdown().run();
    }
    event->accept();
    // The event is always accepted and the application quits, so this window cannot refuse to
    // close.
    QCoreApplication::quit();
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgNexo && event->type() == QEvent::MouseButtonRelease) {
        ImgNexoClick();
        // Returning true consumes the release, so the label gets nothing more from it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMain::ImgNexoClick()
{
    // Shows the splash with argument 1, while the start uses 0; nothing happens when no splash
    // exists.
    if (frmSplash)
        frmSplash->showAs(1);
}

} // namespace tintor
