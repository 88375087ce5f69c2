#pragma once

#include "ScreenLook.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tintor
{

// What the confirmation box and the information box share: a frameless white window with the
// header strip across its top, a 49-pixel symbol at the left, the message in bold 21-pixel Arial
// (tag 1301), image buttons and a drawn border. The window sizes itself to its text with FormShow
// each time it is shown. The boxes build their parts in their own order with the helpers below.
class MessageDialog : public QDialog
{
    Q_OBJECT
public:
    QLabel *ImgTop = nullptr;
    QLabel *lInfo = nullptr;
    QPushButton *btnOk = nullptr;

protected:
    // The border drawn along the window's edge: two grey pixels, or one navy pixel with two grey
    // ones inside it.
    enum class Border { Grey, NavyAndGrey };

    MessageDialog(const QString &objectName, const QString &title, Qt::WindowFlags flags, Border border,
        QWidget *parent);

    // The header strip across the top, two pixels in from the edges of the window at its
    // current width; the strip is drawn `stripWidth` wide and scaled to the label.
    QLabel *addHeader(int stripWidth);
    // A symbol at the left, below the header.
    QLabel *addSymbol(look::Symbol which);
    // The message label, "Are you sure?" until a text is set.
    QLabel *addMessage();
    // An image button that ends the dialog with `done` (accept or reject).
    QPushButton *addButton(
        const QString &text, const QString &objectName, const QRect &geometry, void (QDialog::*done)());

    // Sets the message, sizes the window to it (before it is centred on the screen) and shows the
    // window modally; returns exec()'s result.
    int execWithText(const QString &text);

    // Sizes the window and its parts to the message.
    virtual void FormShow() = 0;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Border border_;
};

} // namespace tintor
