#pragma once

#include <QString>
#include <array>

namespace tintor
{

// The five memo labels of a job, kept in "Label.ini" in the program folder: section "Label",
// keys "Label1".."Label5" (captions) and "OnLabel1".."OnLabel5" ("S" shown, "N" hidden; "N"
// when absent).
struct MemoLabels {
    std::array<QString, 5> caption;
    std::array<bool, 5> shown {};

    // Reads the file (all empty and hidden when it does not exist or cannot be read).
    static MemoLabels load(const QString &filePath = defaultPath());
    // Writes all ten keys, keeping the file's other lines; false when the file cannot be read
    // or written.
    bool save(const QString &filePath = defaultPath()) const;
    static QString defaultPath();
};

} // namespace tintor
