#include "TFrmInfo.h"

#include "ScreenLook.h"
#include "Tag.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tintor
{

TFrmInfo::TFrmInfo(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("FrmInfo"));
    setWindowTitle(QStringLiteral("Tintor"));
    setFixedSize(453, 226);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    ImgTop = new QLabel(this);
    ImgTop->setObjectName(QStringLiteral("ImgTop"));
    ImgTop->setGeometry(2, 2, width() - 4, 50);
    ImgTop->setScaledContents(true);
    ImgTop->setPixmap(look::headerStrip(width() - 4, 50));

    ImgInfo = new QLabel(this);
    ImgInfo->setObjectName(QStringLiteral("ImgInfo"));
    ImgInfo->setGeometry(32, 72, 49, 49);
    ImgInfo->setPixmap(look::symbol(look::Symbol::Information));
    ImgError = new QLabel(this);
    ImgError->setObjectName(QStringLiteral("ImgError"));
    ImgError->setGeometry(32, 72, 49, 49);
    ImgError->setPixmap(look::symbol(look::Symbol::Error));
    ImgError->hide();

    lInfo = new QLabel(QStringLiteral("Are you sure?"), this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setGeometry(99, 72, 335, 82);
    lInfo->setWordWrap(true);
    lInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lInfo->setFont(look::arialPx(21, true));
    SetTag(lInfo, 1301);

    lAdditional = new QLabel(this);
    lAdditional->setObjectName(QStringLiteral("lAdditional"));
    lAdditional->setGeometry(99, 136, 335, 24);
    lAdditional->setFont(look::arialPx(16, true));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(292, 168, 112, 38);
    btnOk->setDefault(true);
    look::styleImageButton(btnOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    SetTag(this, 0);
}

void TFrmInfo::setStyle(InfoStyle style)
{
    // The window's Tag carries the style, as callers and the show handler read it.
    SetTag(this, static_cast<int>(style));
}

InfoStyle TFrmInfo::style() const
{
    return static_cast<InfoStyle>(TagOf(this));
}

void TFrmInfo::showModal(const QString &text, InfoStyle style)
{
    if (isVisible())
        hide(); // a wait box still up gives way to the modal message
    setStyle(style);
    lInfo->setText(text);
    FormShow(); // sized before it is centred on the screen
    exec();
}

void TFrmInfo::showWait(const QString &text)
{
    setStyle(InfoStyle::Wait);
    lInfo->setText(text);
    if (isVisible())
        FormShow();
    else
        show();
    repaint();
}

void TFrmInfo::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmInfo::FormShow()
{
    const InfoBoxLayout layout = InfoBoxShowLayout(width(), lInfo->x(), lInfo->width(), style());
    if (layout.width != width())
        setFixedWidth(layout.width);
    ImgInfo->setVisible(!layout.errorSymbol);
    ImgError->setVisible(layout.errorSymbol);
    btnOk->setVisible(layout.okVisible);
    ImgTop->setFixedWidth(layout.headerWidth);
}

void TFrmInfo::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(look::navy, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::gray, 2));
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

} // namespace tintor
