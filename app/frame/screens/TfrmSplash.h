#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tintor
{

// The splash window: shown at start-up with the three-part version and no button (Tag 0); shown
// again as the "about" window (Tag 1) with the four-part version and the OK button.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    // Sets the Tag (0 start-up, 1 about) and shows the window.
    void showAs(int tag);

    QLabel *lVersion = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tintor
