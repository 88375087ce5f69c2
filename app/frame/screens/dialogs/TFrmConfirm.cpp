/*
 * A Yes/No box on MessageDialog. ask shows the question modally and is true only when Yes accepted
 * it; No or any other rejection gives false. Its width follows the question.
 */
#include "TFrmConfirm.h"

#include "DialogRules.h"
#include "Tag.h"

#include <QLabel>
#include <QPushButton>

namespace tintor
{

TFrmConfirm::TFrmConfirm(QWidget *parent)
    : MessageDialog(QStringLiteral("FrmConfirm"), QStringLiteral("Confirm"),
        Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint, Border::Grey, parent)
{
    SetTag(this, 1300);
    // Sized before addHeader, which reads the window's width.
    resize(424, 216);

    addHeader(424);
    ImgQuestion = addSymbol(look::Symbol::Question);
    addMessage()->move(115, 64);

    btnOk = addButton(
        QStringLiteral("Yes"), QStringLiteral("btnOk"), QRect(68, 160, 112, 38), &QDialog::accept);
    SetTag(btnOk, 1302);
    btnCancel = addButton(
        QStringLiteral("No"), QStringLiteral("btnCancel"), QRect(252, 160, 112, 38), &QDialog::reject);
    SetTag(btnCancel, 1303);
}

bool TFrmConfirm::ask(const QString &text)
{
    return execWithText(text) == QDialog::Accepted;
}

void TFrmConfirm::FormShow()
{
    // The label is sized to its text; the window follows it.
    lInfo->adjustSize();
    // Only the width follows the text; the height stays 216. ImgTop then keeps its two-pixel
    // margins at the new width.
    resize(ConfirmBoxWidth(lInfo->x(), lInfo->width()), height());
    ImgTop->setFixedWidth(width() - 4);
}

} // namespace tintor
