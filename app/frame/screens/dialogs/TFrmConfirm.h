#pragma once

#include "MessageDialog.h"

namespace tintor
{

// The confirmation box: a Yes/No question, shown modally.
class TFrmConfirm : public MessageDialog
{
    Q_OBJECT
public:
    explicit TFrmConfirm(QWidget *parent = nullptr);

    // Sets the question, shows modally; true when answered Yes.
    bool ask(const QString &text);

    QLabel *ImgQuestion = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void FormShow() override;
};

} // namespace tintor
