/*
 * Runs the history window as a modal, frameless dialog that stays on top, with a slider, two
 * labels and an OK button, all driven by a HistoryWindow. The slider position goes to
 * HistoryWindow::setPosition. Its labelsChanged signal refills the labels, and its closeRequested
 * signal ends the dialog. showHistory opens the dialog only when HistoryWindow::FormShow agrees.
 * The overridden done calls FormClose on every way out.
 */
#include "TFrmTime.h"

#include "ScreenLook.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tintor
{

TFrmTime::TFrmTime(TrendCharts &charts, QWidget *mainPanel, QWidget *parent, ConsoleTimer *timer)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , mainPanel_(mainPanel)
    , history_(charts, timer ? *timer : ownTimer_)
{
    setObjectName(QStringLiteral("FrmTime"));
    setAccessibleName(QStringLiteral("History"));
    setModal(true);
    setFixedSize(283, 98);
    auto *panel = new QFrame(this);
    panel->setGeometry(rect());
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QFrame { background: #c0c0c0; }"));
    tbTime = new QSlider(Qt::Horizontal, panel);
    tbTime->setObjectName(QStringLiteral("tbTime"));
    tbTime->setAccessibleName(QStringLiteral("Position in the history"));
    tbTime->setGeometry(4, 2, 275, 47);
    tbTime->setRange(0, HistoryWindow::SliderMaximum);
    tbTime->setPageStep(5);
    tbTime->setTickPosition(QSlider::TicksBelow);
    tbTime->setTickInterval(5);
    tbTime->setFocusPolicy(Qt::StrongFocus);
    tbTime->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 6px; background: white; border: 1px solid #808080; }"
        "QSlider::handle:horizontal { background: #808080; width: 12px; margin: -12px 0; border: 1px solid "
        "#404040; }"));
    const auto label = [panel](const char *name, const QString &accessible, int y) {
        auto *l = new QLabel(panel);
        l->setObjectName(QLatin1String(name));
        l->setAccessibleName(accessible);
        l->setFont(look::arialPx(16, true));
        l->setGeometry(16, y, 137, 21);
        return l;
    };
    lTime = label("lTime", QStringLiteral("Time"), 55);
    lDist = label("lDist", QStringLiteral("Distance"), 78);
    btnOK = new QPushButton(QStringLiteral("OK"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnOK->setGeometry(166, 61, 108, 35);
    look::styleImageButton(btnOK, 19);
    // Moving the slider, by mouse or keyboard, goes straight to the history position.
    connect(tbTime, &QSlider::valueChanged, &history_, &HistoryWindow::setPosition);
    connect(&history_, &HistoryWindow::labelsChanged, this, &TFrmTime::labels);
    connect(&history_, &HistoryWindow::closeRequested, this, [this] { QDialog::done(QDialog::Accepted); });
    connect(btnOK, &QPushButton::clicked, &history_, &HistoryWindow::btnOKClick);
}

void TFrmTime::FormCreate()
{
    if (mainPanel_)
        move(mainPanel_->mapToGlobal(QPoint(mainPanel_->width() / 2 - width() / 2, 43)));
}

void TFrmTime::labels()
{
    lTime->setText(history_.lTime());
    lDist->setText(history_.lDist());
}

void TFrmTime::showHistory()
{
    if (!history_.FormShow())
        return;
    FormCreate();
    // setValue emits valueChanged, and so calls setPosition, only when the value differs from the
    // slider's current one.
    tbTime->setValue(history_.position());
    exec();
}

void TFrmTime::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus on the slider lets the arrow keys move through the history at once.
    tbTime->setFocus();
}

void TFrmTime::done(int result)
{
    // FormClose runs before the dialog ends, whether the end comes from OK, closeRequested or
    // Escape.
    history_.FormClose();
    QDialog::done(result);
}

} // namespace tintor
