#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tintor
{

// The service window's "Database" page: the records of a measurement table in pages of PageRows,
// newest first, read through a read-only connection of its own. The recorder writes the table in
// one transaction per flush, so a page shows the records of the last flush; while a flush holds the
// file the page is not read and problem says so.
class MeasurementPages
{
public:
    static constexpr int PageRows = 500;

    struct Page {
        bool ok = false;
        QString problem; // why nothing is shown
        QStringList columns;
        std::vector<QStringList> rows; // newest first
        qint64 total = 0; // records in the table
        int page = 0; // 0: the newest records
        int pages = 0;
    };

    // Page `page` (clamped to the pages there are) of the table in the file at path.
    static Page Read(const QString &path, int page);
    // "Records 1 to 500 of 1234 (newest first)", or the problem.
    static QString Summary(const Page &page);
};

} // namespace tintor
