#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tintor
{

// The progress window of long loops, with its cancel flag. "Cancel" only sets the flag; the loop
// checks it after each step, so it stops between steps.
class TFrmProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget *parent = nullptr);

    // Whether the operator pressed "Cancel" since the loop began; finish() clears it.
    bool cancelRequested() const { return cancelRequested_; }

    // Loop helpers: show and paint at once with the job's name ("not found" when empty);
    // after each step set the bar and tell whether to go on; at the end clear the flag,
    // restore the cursor and close.
    void begin(const QString &jobName);
    bool stepDone(int step, int count);
    void finish();

    QLabel *lOJob = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnDelete = nullptr;

    void btnDeleteClick();

private:
    bool cancelRequested_ = false;
};

} // namespace tintor
