#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tintor
{

// The error-text grid of the configuration: the rows of the table MFError (number, text shown
// to the operator, severity "Alarm", "Warning" or anything else), with the rules a new or
// edited row must keep before it is written. Every change goes straight to the table; a refused
// change leaves the table and the rows as they were.
class ErrorGrid
{
public:
    struct Row {
        int nr = 0;
        QString comment;
        QString alarm;
    };

    static constexpr int commentLength = 200;
    static constexpr int alarmLength = 20;

    // Why a change was refused: a language message and the detail that follows it.
    struct Refusal {
        int message = 0; // 0 = accepted
        QString detail;
        explicit operator bool() const { return message != 0; }
    };

    const QList<Row> &rows() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // Reads every row in number order; false (and no rows) when the table cannot be read.
    bool load(QSqlDatabase db, QString *error = nullptr);

    // The number a new row starts with: the record count + 1, or one above the highest number
    // when that one is already taken (after a row in the middle was deleted).
    int nextNumber() const;

    // The rules of a row: a text that is not empty, a whole number from 1 up that no other row
    // carries, texts within the column widths. `row` is the index of the row being edited, -1
    // for a new one.
    Refusal check(int row, const QString &nrText, const QString &comment, const QString &alarm) const;

    // Writes a new row (`row` -1) or the edit of row `row` with bound values, then reads the
    // table again. A refusal leaves table and rows untouched.
    Refusal store(
        QSqlDatabase db, int row, const QString &nrText, const QString &comment, const QString &alarm);

    // Deletes the rows with this number (errors ignored) and reads the table again.
    bool remove(QSqlDatabase db, int nr);

    // The console's level of a severity text: 1 "Alarm", 2 "Warning", 3 anything else.
    static int level(const QString &alarm);

private:
    QList<Row> rows_;
};

} // namespace tintor
