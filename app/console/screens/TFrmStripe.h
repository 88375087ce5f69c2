#pragma once

#include "EngineLimits.h"
#include "StripeView.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace tintor
{

class TFrmFieldInfo;
class LanguageTexts;

// One head's row of field cells, drawn from the stripe view's state; the mouse goes to the view.
class StripeRowImage : public QWidget
{
    Q_OBJECT
public:
    StripeRowImage(StripeView &view, int head, const QImage &hatch, QWidget *parent);
    int head() const { return head_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

signals:
    void hovered(int head, int x);

private:
    void paintCompact(QPainter &painter);
    void paintRun(QPainter &painter, const QRect &dirty);
    void hatch(QPainter &painter, const QRect &cell);

    StripeView &view_;
    int head_;
    const QImage &hatch_;
};

// A field's cell as assistive technology sees it ("Head 1 field 5"): pressing it picks the field as
// a click on the cell does. It draws nothing and leaves the mouse to the row.
class StripeCellButton : public QAbstractButton
{
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override { }
};

// The stripe view over the main screen: the compact display at the bottom of the ready console and
// the run display over the panel area, both drawn from StripeView.
class TFrmStripe : public QWidget
{
    Q_OBJECT
public:
    // parent: the main screen; hatch: its hatch bitmap.
    TFrmStripe(StripeView &view, const LanguageTexts &texts, const QImage &hatch, QWidget *parent);
    ~TFrmStripe() override;

    StripeView &view() { return view_; }
    // The stripe view's "Continue": visible as the main screen's, pressed like it.
    void showContinue(bool visible);
    // Whether the colour settings window is the active window (the information window waits then).
    void setColourSettingsActive(bool active) { colourSettingsActive_ = active; }
    // Whether the trend chart is shown (the information window stays hidden then).
    void setChartShown(bool shown) { chartShown_ = shown; }
    TFrmFieldInfo *fieldInfo() const { return fieldInfo_; }
    StripeCellButton *cellButton(int head, int field) const
    {
        return cells_[static_cast<size_t>(head - 1)][static_cast<size_t>(field - 1)];
    }

    std::array<QWidget *, HeadPositions> PanelStripe {};
    std::array<StripeRowImage *, HeadPositions> ImgStrip {};
    std::array<QLabel *, HeadPositions> lLeft {};
    std::array<QLabel *, HeadPositions> lRight {};
    QWidget *PanelRight = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnEditL = nullptr;
    QPushButton *btnSelectL = nullptr;
    QPushButton *btnContL = nullptr;
    QPushButton *btnDensity = nullptr;
    QLabel *ImgArrow = nullptr;

signals:
    // btnContL: the main screen's "Continue".
    void continuePressed();

public slots:
    void refresh();
    void refreshCell(int head, int field);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showHover(int head, int x);
    void placeCells(int head);

    StripeView &view_;
    const LanguageTexts &texts_;
    TFrmFieldInfo *fieldInfo_ = nullptr;
    std::array<std::array<StripeCellButton *, PatchSlots>, HeadPositions> cells_ {};
    bool continueVisible_ = false;
    bool colourSettingsActive_ = false;
    bool chartShown_ = false;
};

} // namespace tintor
