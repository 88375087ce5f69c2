#include "TFrmConfirm.h"

#include "DialogRules.h"
#include "ScreenLook.h"
#include "Tag.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tintor
{

TFrmConfirm::TFrmConfirm(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmConfirm"));
    setWindowTitle(QStringLiteral("Confirm"));
    SetTag(this, 1300);
    resize(424, 216);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    ImgTop = new QLabel(this);
    ImgTop->setObjectName(QStringLiteral("ImgTop"));
    ImgTop->setGeometry(2, 2, width() - 4, 50);
    ImgTop->setScaledContents(true);
    ImgTop->setPixmap(look::headerStrip(424, 50));

    ImgQuestion = new QLabel(this);
    ImgQuestion->setGeometry(32, 72, 49, 49);
    ImgQuestion->setPixmap(look::symbol(look::Symbol::Question));

    lInfo = new QLabel(QStringLiteral("Are you sure?"), this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->move(115, 64);
    lInfo->setFont(look::arialPx(21, true));
    SetTag(lInfo, 1301);

    btnOk = new QPushButton(QStringLiteral("Yes"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(68, 160, 112, 38);
    SetTag(btnOk, 1302);
    look::styleImageButton(btnOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(QStringLiteral("No"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(252, 160, 112, 38);
    SetTag(btnCancel, 1303);
    look::styleImageButton(btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmConfirm::ask(const QString &text)
{
    lInfo->setText(text);
    FormShow(); // sized before it is centred on the screen
    return exec() == QDialog::Accepted;
}

void TFrmConfirm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmConfirm::FormShow()
{
    // The label is sized to its text; the window follows it.
    lInfo->adjustSize();
    resize(ConfirmBoxWidth(lInfo->x(), lInfo->width()), height());
    ImgTop->setFixedWidth(width() - 4);
}

void TFrmConfirm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace tintor
