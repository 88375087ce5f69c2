/*
 * The progress window of a long loop. begin resets the bar and shows the job. stepDone sets the
 * bar, runs pending events so a Cancel click is handled, and returns false once cancelled. finish
 * clears the flag, removes the wait cursors and closes. Cancel itself only sets the flag and a
 * wait cursor.
 */
#include "TFrmProgress.h"

#include "DialogRules.h"
#include "ScreenLook.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tintor
{

TFrmProgress::TFrmProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmProgress"));
    setWindowTitle(QStringLiteral("Tintor"));
    setFixedSize(326, 127);
    const QFont font = look::arialPx(13, true);

    auto *wait = new QLabel(QStringLiteral("Please wait ..."), this);
    wait->setFont(font);
    wait->setGeometry(16, 8, 200, 18);
    auto *job = new QLabel(QStringLiteral("Job:"), this);
    job->setFont(font);
    job->setGeometry(16, 30, 40, 18);
    lOJob = new QLabel(this);
    lOJob->setObjectName(QStringLiteral("lOJob"));
    lOJob->setFont(font);
    lOJob->setGeometry(58, 30, 255, 18);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(16, 56, 297, 24);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);

    btnDelete = new QPushButton(QStringLiteral("Cancel"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setGeometry(214, 88, 99, 30);
    btnDelete->setDefault(true);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmProgress::btnDeleteClick);
}

void TFrmProgress::btnDeleteClick()
{
    // Each press pushes another wait cursor; finish pops them all.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cancelRequested_ = true;
}

void TFrmProgress::begin(const QString &jobName)
{
    ProgressBar->setValue(0);
    lOJob->setText(jobName.isEmpty() ? QStringLiteral("not found") : jobName);
    show();
    repaint();
}

bool TFrmProgress::stepDone(int step, int count)
{
    ProgressBar->setValue(ProgressPercent(step, count));
    // Without this the Cancel button would get no click while the loop runs.
    QApplication::processEvents();
    return !cancelRequested_;
}

void TFrmProgress::finish()
{
    // The flag stays set until finish, because begin does not clear it.
    cancelRequested_ = false;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (isVisible())
        close();
}

} // namespace tintor
