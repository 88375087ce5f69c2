/*
 * A frameless, always-on-top 634 x 364 window that paints its own picture and carries a version
 * label and an OK button. The window's Tag sets the mode. showAs sets the Tag and shows the
 * window. showEvent reads the Tag on every show, picks the version text and whether OK is visible,
 * and centres the window on the primary screen.
 */
#include "TfrmSplash.h"

#include "GeneralRoutines.h"
#include "ScreenLook.h"
#include "Tag.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace tintor
{

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tintor"));
    setFixedSize(634, 364);

    lVersion = new QLabel(programVersionText(3), this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    lVersion->setGeometry(414, 300, 200, 24);
    lVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lVersion->setFont(look::arialPx(16, true));
    lVersion->setStyleSheet(QStringLiteral("color: white; background: black; padding-right: 4px;"));

    btnClose = new QPushButton(QStringLiteral("OK"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(24, 300, 112, 38);
    SetTag(btnClose, 4007);
    look::styleImageButton(btnClose);
    // Hidden until showEvent finds Tag 1.
    btnClose->hide();
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmSplash::showAs(int tag)
{
    SetTag(this, tag);
    // show() on a window that is already visible sends no show event, so the handler is called
    // directly to apply the new Tag; the null event makes it skip the base handler.
    if (isVisible())
        showEvent(nullptr);
    show();
    raise();
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    // Any Tag other than 1 gives the start-up look: version argument 3 and no OK button.
    const bool about = TagOf(this) == 1;
    lVersion->setText(programVersionText(about ? 4 : 3));
    btnClose->setVisible(about);
    // With no primary screen the window keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    if (event)
        QWidget::showEvent(event);
}

void TfrmSplash::paintEvent(QPaintEvent *)
{
    // The splash picture: a dark band with the program name and the colour bar of a print strip.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(10, 24, 60));
    sky.setColorAt(1, QColor(0, 0, 0));
    painter.fillRect(rect(), sky);

    const QColor inks[] = { QColor(0, 160, 227), QColor(228, 0, 124), QColor(255, 237, 0), QColor(30, 30, 30),
        QColor(230, 60, 40), QColor(0, 150, 70), QColor(40, 60, 160) };
    const int patch = 48;
    int x = 24;
    // Twelve 48-pixel patches with 2-pixel gaps from x = 24: the last starts at 24 + 11 × 50 = 574
    // and ends at 622, inside the 634-pixel width. The seven inks repeat, so the eighth patch
    // takes the first ink again.
    for (int i = 0; i < 12; ++i, x += patch + 2)
        painter.fillRect(x, 214, patch, 26, inks[i % std::size(inks)]);

    painter.setPen(Qt::white);
    painter.setFont(look::arialPx(72, true));
    painter.drawText(QRect(24, 60, 586, 100), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tintor"));
    painter.setFont(look::arialPx(20, false));
    painter.setPen(QColor(200, 210, 230));
    painter.drawText(QRect(28, 150, 586, 40), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Inline colour measurement"));
    painter.setPen(QPen(look::amber, 2));
    // A 2-pixel pen centred one pixel in keeps the whole amber frame inside the window.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace tintor
