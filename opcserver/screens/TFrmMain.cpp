/*
 * Builds the server window and keeps it in step with the shared objects. A 500 ms timer copies the
 * client and group counts into labels, the model's dataLedChanged signal shows or hides the
 * receiving picture, and Run and the shutdown actions go to ServerControl. Closing becomes hiding
 * until requestShutdown sets its flag; the close that follows stops the timer, turns the data
 * symbol off, shuts the clients down and emits shutdownFinished once.
 */
#include "TFrmMain.h"

#include "GeneralRoutines.h"
#include "OpcServerIdentity.h"
#include "PipeServerModel.h"
#include "ServerObjects.h"
#include "ServerPictures.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

namespace opcserver
{

namespace
{

// Sets the object name and the accessible name together and returns the label so it can be built
// in one expression.
QLabel *named(QLabel *label, const QString &objectName, const QString &accessibleName)
{
    label->setObjectName(objectName);
    label->setAccessibleName(accessibleName);
    return label;
}

} // namespace

TFrmMain::TFrmMain(PipeServerModel &model, ServerCounts &counts, ServerControl &control, QWidget *parent)
    : QMainWindow(parent)
    , model_(model)
    , counts_(counts)
    , control_(control)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(identity::windowTitle() + QLatin1Char(' ') + tintor::programVersionText(3));
    setWindowIcon(trayIcon());

    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);

    auto *clientsCaption = new QLabel(QStringLiteral("Clients Connected"), central);
    laClientCount_ = named(new QLabel(QStringLiteral("0"), central), QStringLiteral("laClientCount"),
        QStringLiteral("Clients Connected"));
    clientsCaption->setBuddy(laClientCount_);
    auto *groupsCaption = new QLabel(QStringLiteral("Group count"), central);
    laGroupCount_ = named(new QLabel(QStringLiteral("0"), central), QStringLiteral("laGroupCount"),
        QStringLiteral("Group count"));
    groupsCaption->setBuddy(laGroupCount_);
    auto *dataCaption = new QLabel(QStringLiteral("Data"), central);

    // The receiving symbol lies over the resting one in the same place.
    auto *symbol = new QWidget(central);
    symbol->setFixedSize(32, 32);
    imgPrint_ = named(new QLabel(symbol), QStringLiteral("ImgPrint"), QStringLiteral("Data: no data"));
    imgPrint_->setPixmap(pressPicture(false));
    imgPrint_->setGeometry(0, 0, 32, 32);
    // Created after imgPrint_, so as the later sibling it is drawn on top.
    imgPrintCon_
        = named(new QLabel(symbol), QStringLiteral("ImgPrintCon"), QStringLiteral("Data: receiving"));
    imgPrintCon_->setPixmap(pressPicture(true));
    imgPrintCon_->setGeometry(0, 0, 32, 32);
    // The filled background covers the resting picture while this one is visible; hiding it
    // uncovers the resting one.
    imgPrintCon_->setAutoFillBackground(true);
    imgPrintCon_->hide();

    grid->addWidget(clientsCaption, 0, 0);
    grid->addWidget(laClientCount_, 0, 1);
    grid->addWidget(groupsCaption, 1, 0);
    grid->addWidget(laGroupCount_, 1, 1);
    grid->addWidget(dataCaption, 2, 0);
    grid->addWidget(symbol, 2, 1);

    auto *buttons = new QHBoxLayout;
    btnRun_ = new QPushButton(QStringLiteral("Run"), central);
    btnRun_->setObjectName(QStringLiteral("btnRun"));
    btnRun_->setAccessibleName(QStringLiteral("Run"));
    btnShutdown_ = new QPushButton(QStringLiteral("Shutdown"), central);
    btnShutdown_->setObjectName(QStringLiteral("btnShutdown"));
    btnShutdown_->setAccessibleName(QStringLiteral("Shutdown"));
    buttons->addStretch();
    buttons->addWidget(btnRun_);
    buttons->addWidget(btnShutdown_);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setCentralWidget(central);

    statusFolder_
        = named(new QLabel(this), QStringLiteral("StatusBarFolder"), QStringLiteral("Current folder"));
    statusBar()->addWidget(statusFolder_, 1);
    statusBar()->setSizeGripEnabled(false);

    connect(btnRun_, &QPushButton::clicked, this, &TFrmMain::btnRunClick);
    connect(btnShutdown_, &QPushButton::clicked, this, &TFrmMain::requestShutdown);
    // Connected first, then the model's current state is applied at once because the symbol may
    // already be shown.
    connect(&model_, &PipeServerModel::dataLedChanged, this, &TFrmMain::showDataSymbol);
    showDataSymbol(model_.dataLedShown());

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(TimerIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TFrmMain::TimerTimer);
    timer_->start();
    // Reads the counts immediately, so the labels do not show 0 for the first 500 ms.
    TimerTimer();

    tray_ = new QSystemTrayIcon(trayIcon(), this);
    tray_->setToolTip(identity::windowTitle());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("TrayMenu"));
    QAction *show = menu->addAction(QStringLiteral("Show Tintor OPC Server"));
    QAction *shutdown = menu->addAction(QStringLiteral("ShutDown"));
    connect(show, &QAction::triggered, this, &TFrmMain::showWindow);
    connect(shutdown, &QAction::triggered, this, &TFrmMain::requestShutdown);
    tray_->setContextMenu(menu);
    // A single or double click on the tray icon brings the window back; other activations, such as
    // the context click, are left to the menu.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    // The desktop session ends: agree, and shut down.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { requestShutdown(); });

    // Single border: the window keeps its size.
    adjustSize();
    // adjustSize runs first so sizeHint reflects the finished layout; the width is at least 320
    // pixels and neither size can change afterwards.
    setFixedSize(qMax(320, sizeHint().width()), sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmMain::startInTray()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
        hide();
    } else {
        showMinimized();
    }
}

bool TFrmMain::trayShown() const
{
    return tray_->isVisible();
}

void TFrmMain::setStatusFolder(const QString &folder)
{
    statusFolder_->setText(folder);
}

void TFrmMain::showWindow()
{
    showNormal();
    raise();
    activateWindow();
}

// Setting the flag before close() is what makes closeEvent accept instead of hiding the window.
void TFrmMain::requestShutdown()
{
    shutdownRequested_ = true;
    close();
}

void TFrmMain::TimerTimer()
{
    laClientCount_->setText(QString::number(counts_.clientCount()));
    laGroupCount_->setText(QString::number(counts_.groupCount()));
}

void TFrmMain::btnRunClick()
{
    control_.Run();
}

void TFrmMain::showDataSymbol(bool shown)
{
    imgPrintCon_->setVisible(shown);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (!shutdownRequested_) {
        event->ignore();
        if (trayShown())
            hide();
        else
            showMinimized(); // without a tray a hidden window could not be found again
        return;
    }
    event->accept();
    // A second accepted close, such as a shutdown requested again, stops here, so clients are not
    // asked twice and the signal is emitted once.
    if (finished_)
        return;
    finished_ = true;
    // Turning the symbol off through the model also stops its timer and keeps its shown state in
    // step with the window.
    timer_->stop();
    model_.ShowDataLed(false);
    // Clients receive ShutdownReason before the tray icon goes away and the program is told to
    // end.
    control_.ShutdownClients(ShutdownReason);
    tray_->hide();
    emit shutdownFinished();
}

} // namespace opcserver
