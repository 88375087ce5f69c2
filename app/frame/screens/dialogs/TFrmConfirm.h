#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tintor
{

// The confirmation box: a Yes/No question, shown modally.
class TFrmConfirm : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConfirm(QWidget *parent = nullptr);

    // Sets the question, shows modally; true when answered Yes.
    bool ask(const QString &text);

    QLabel *ImgTop = nullptr;
    QLabel *ImgQuestion = nullptr;
    QLabel *lInfo = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormShow();
};

} // namespace tintor
