#pragma once

#include "JobRecipe.h"

#include <QWidget>

namespace tintor
{

// One head's strip picture: the 483-pixel window over the head's fields, field 1 at the bottom,
// halftone fields hatched. Scrolled by dragging when edit mode is off.
class StripPictureView : public QWidget
{
    Q_OBJECT
public:
    StripPictureView(const JobRecipe &job, int head, int minlength, QWidget *parent = nullptr);

    bool editMode = true;
    int minlength() const { return minlength_; }
    void setImageTop(int top);
    int imageTop() const { return imageTop_; }
    // The image back to the bottom of the window (field 1 in view).
    void showBottom();
    // The arrows: the image moves by one field, within the drawn fields.
    void scrollBy(int direction);
    int fieldCount() const;
    bool dragging() const { return dragging_; }

signals:
    void pressed(int head); // any press on the picture
    void fieldClicked(int head, int field);
    void doubleClicked(int head);
    void hovered(int head, int imageY); // the mouse moves over the picture without dragging
    void scrolled(int head); // dragging moved the image

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const JobRecipe &job_;
    int head_;
    int minlength_;
    int imageTop_ = 0;
    int pressTop_ = 0;
    int pressY_ = 0;
    bool dragging_ = false;
};

} // namespace tintor
