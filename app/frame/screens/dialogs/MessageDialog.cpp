/*
 * The base of the message boxes. The constructor makes the window white, and the add helpers place
 * the header, symbol, message label and buttons at fixed positions. addHeader and addMessage set
 * ImgTop and lInfo, which execWithText and the subclasses' FormShow use, so a box must call both
 * before it is shown.
 */
#include "MessageDialog.h"

#include "Tag.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tintor
{

MessageDialog::MessageDialog(
    const QString &objectName, const QString &title, Qt::WindowFlags flags, Border border, QWidget *parent)
    : QDialog(parent, flags)
    , border_(border)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
}

QLabel *MessageDialog::addHeader(int stripWidth)
{
    ImgTop = new QLabel(this);
    ImgTop->setObjectName(QStringLiteral("ImgTop"));
    // The label takes the window's width at this moment, so the box must be sized before calling
    // this.
    ImgTop->setGeometry(2, 2, width() - 4, 50);
    ImgTop->setScaledContents(true);
    ImgTop->setPixmap(look::headerStrip(stripWidth, 50));
    return ImgTop;
}

QLabel *MessageDialog::addSymbol(look::Symbol which)
{
    auto *image = new QLabel(this);
    image->setGeometry(32, 72, 49, 49);
    image->setPixmap(look::symbol(which));
    return image;
}

QLabel *MessageDialog::addMessage()
{
    lInfo = new QLabel(QStringLiteral("Are you sure?"), this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setFont(look::arialPx(21, true));
    SetTag(lInfo, 1301);
    return lInfo;
}

QPushButton *MessageDialog::addButton(
    const QString &text, const QString &objectName, const QRect &geometry, void (QDialog::*done)())
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    look::styleImageButton(button);
    // done is a no-argument QDialog member such as accept or reject, called when the button is
    // clicked.
    connect(button, &QPushButton::clicked, this, done);
    return button;
}

int MessageDialog::execWithText(const QString &text)
{
    lInfo->setText(text);
    FormShow();
    return exec();
}

void MessageDialog::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void MessageDialog::paintEvent(QPaintEvent *event)
{
    // The base dialog paints first, so the border lies on top of the white background.
    QDialog::paintEvent(event);
    QPainter painter(this);
    if (border_ == Border::NavyAndGrey) {
        painter.setPen(QPen(look::navy, 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::gray, 2));
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    } else {
        painter.setPen(QPen(Qt::gray, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace tintor
