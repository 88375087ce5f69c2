#pragma once

#include <QString>

namespace tintor
{

// One numbered error entry (1 to 200): its text and severity from the error table, and whether
// its condition is present now.
struct TMFError {
    QString text;
    int priority = 0; // 1 alarm, 2 warning, 3 any other severity, 0 no table row
    bool active = false;
};

// One row of the error table MFError, in table order.
struct ErrorTableRow {
    int nr = 0;
    QString comment;
    QString severity; // "Alarm", "Warning" or anything else
};

// Priority of a severity text: "Alarm" 1, "Warning" 2, anything else 3.
int ErrorPriority(const QString &severity);

} // namespace tintor
