#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tintor
{

// Application-wide filter that turns the mouse wheel into arrow keys over the job and recipe
// grids: while one of the registered windows is active and one of the registered grids has the
// keyboard focus, a wheel turn towards the user becomes arrow down, away from the user arrow up,
// delivered to the focused grid. Everything else passes unchanged.
class WheelToArrowFilter : public QObject
{
    Q_OBJECT
public:
    explicit WheelToArrowFilter(QObject *parent = nullptr);

    void addWindow(QWidget *window);
    void addGrid(QWidget *grid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> windows_;
    QList<QPointer<QWidget>> grids_;
};

} // namespace tintor
