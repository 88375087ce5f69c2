/*
 * The information box keeps its style in the window's Tag. showModal and showWait set it.
 * FormShow, run on each show, turns it through InfoBoxShowLayout into the window width, one of the
 * two symbols, the OK button's visibility and the header width.
 */
#include "TFrmInfo.h"

#include "Tag.h"

#include <QLabel>
#include <QPushButton>

namespace tintor
{

TFrmInfo::TFrmInfo(QWidget *parent)
    : MessageDialog(QStringLiteral("FrmInfo"), QStringLiteral("Tintor"), Qt::FramelessWindowHint | Qt::Dialog,
        Border::NavyAndGrey, parent)
{
    setFixedSize(453, 226);

    // The fixed width of 453 is set first, so the header is 449 wide.
    addHeader(width() - 4);
    ImgInfo = addSymbol(look::Symbol::Information);
    ImgInfo->setObjectName(QStringLiteral("ImgInfo"));
    // Both symbols sit at the same place; FormShow shows only one of them.
    ImgError = addSymbol(look::Symbol::Error);
    ImgError->setObjectName(QStringLiteral("ImgError"));
    ImgError->hide();

    addMessage()->setGeometry(99, 72, 335, 82);
    lInfo->setWordWrap(true);
    lInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lAdditional = new QLabel(this);
    lAdditional->setObjectName(QStringLiteral("lAdditional"));
    lAdditional->setGeometry(99, 136, 335, 24);
    lAdditional->setFont(look::arialPx(16, true));

    btnOk = addButton(
        QStringLiteral("OK"), QStringLiteral("btnOk"), QRect(292, 168, 112, 38), &QDialog::accept);
    btnOk->setDefault(true);

    // Tag 0 stands as the style until a caller sets one.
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
    execWithText(text);
}

void TFrmInfo::showWait(const QString &text)
{
    setStyle(InfoStyle::Wait);
    lInfo->setText(text);
    if (isVisible())
        FormShow();
    else
        show();
    // repaint paints at once, before control returns to the event loop, so the text shows while
    // the caller keeps working.
    repaint();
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

} // namespace tintor
