#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace tintor
{

// The paper (substrate) table of the configuration screen: names with their default pre-alarm
// ("warning"), alarm and averaging count.
class PaperTable
{
public:
    struct Row {
        QString name;
        int alarm = 0;
        int prealarm = 0;
        int average = 0;
    };

    explicit PaperTable(QSqlDatabase db)
        : db_(std::move(db))
    {
    }

    // Rows with a non-empty name, in table order.
    std::vector<Row> rows() const;
    // With no named row, writes the row "Default" (warning 3, alarm 5, average 10). True when the
    // table has a named row afterwards.
    bool ensureDefault();

private:
    QSqlDatabase db_;
};

} // namespace tintor
