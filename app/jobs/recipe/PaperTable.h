#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace tintor
{

// The paper (substrate) table of the configuration screen: names with their default pre-alarm
// ("warning"), alarm and averaging count. The stored column Alarm holds the pre-alarm (the
// configuration grid's second column, which must stay below the third) and the column Prealarm the
// alarm; stored tables rely on that order.
class PaperTable
{
public:
    // The row "Default" written into an empty table: it passes the configuration grid's own check
    // (pre-alarm below alarm, average 3 to 8).
    static constexpr int DefaultWarning = 3;
    static constexpr int DefaultAlarm = 5;
    static constexpr int DefaultAverage = 8;

    struct Row {
        QString name;
        int warning = 0; // pre-alarm, column Alarm
        int alarm = 0; // alarm, column Prealarm
        int average = 0;
    };

    explicit PaperTable(QSqlDatabase db)
        : db_(std::move(db))
    {
    }

    // Rows with a non-empty name, in table order.
    std::vector<Row> rows() const;
    // With no named row, writes the row "Default" (warning 3, alarm 5, average 8). True when the
    // table has a named row afterwards.
    bool ensureDefault();

private:
    QSqlDatabase db_;
};

} // namespace tintor
