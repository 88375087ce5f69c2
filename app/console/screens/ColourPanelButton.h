#pragma once

#include <QColor>
#include <QToolButton>

namespace tintor
{

// A colour panel's button: the field's colour fills it and its mark is written in the panel's font
// colour. The colours are painted over a bevel that the style draws with the button's own palette,
// which never changes: the style caches one bevel per size and state, not one per colour. (Its
// pixmap cache forgets the pixmaps it drops but not their names, so a palette changed at every
// reading would grow it for as long as the program runs.)
class ColourPanelButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ColourPanelButton(QWidget *parent = nullptr);

    // Repaints only when a colour changes.
    void setColours(const QColor &fill, const QColor &text);
    QColor fillColour() const { return fill_; }
    QColor textColour() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor fill_ { Qt::lightGray };
    QColor text_ { Qt::black };
};

} // namespace tintor
