#pragma once

#include "DialogRules.h"
#include "MessageDialog.h"

namespace tintor
{

// The information box: a message with an OK button in three styles. Information and error style
// are shown modally; wait style is shown without waiting and hidden by its caller when done.
class TFrmInfo : public MessageDialog
{
    Q_OBJECT
public:
    explicit TFrmInfo(QWidget *parent = nullptr);

    // The style is kept between uses; every caller sets it before showing.
    void setStyle(InfoStyle style);
    InfoStyle style() const;

    // Sets the style and the text, shows modally, returns when OK is pressed.
    void showModal(const QString &text, InfoStyle style);
    // Wait style: shows the text and returns at once.
    void showWait(const QString &text);

    QLabel *ImgInfo = nullptr;
    QLabel *ImgError = nullptr;
    QLabel *lAdditional = nullptr;

private:
    void FormShow() override;
};

} // namespace tintor
