#pragma once

#include <QTableView>

namespace tintor
{

class AlarmListModel;

// The alarm list `sgAlarm` of the main screen: four columns 40, 58, 64 and 437 pixels wide, one
// fixed header row, rows 21 pixels high, whole-row selection without a visible selection, and a
// vertical scroll bar. It shows the model's top row first and follows it; the scroll buttons of
// the screen call the model's btnUpClick and btnDownClick.
class AlarmListView : public QTableView
{
    Q_OBJECT
public:
    explicit AlarmListView(AlarmListModel &model, QWidget *parent = nullptr);

private:
    void showTopRow(int gridRow);

    AlarmListModel &model_;
};

} // namespace tintor
