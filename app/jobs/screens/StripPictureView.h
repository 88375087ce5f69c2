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
    StripPictureView(const JobRecipe &job, int head, QWidget *parent = nullptr);

    int minlength = 20;
    bool editMode = true;
    void setImageTop(int top);
    int imageTop() const { return imageTop_; }
    int fieldCount() const;
    bool dragging() const { return dragging_; }

signals:
    void pressed(int head); // any press on the picture
    void fieldClicked(int head, int field);
    void doubleClicked(int head);
    void hovered(int head, int imageY); // the mouse moves over the picture without dragging

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const JobRecipe &job_;
    int head_;
    int imageTop_ = 0;
    int pressTop_ = 0;
    int pressY_ = 0;
    bool dragging_ = false;
};

} // namespace tintor
