#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace tintor
{

// The language codes of the language tables, in the order of the language list.
inline constexpr std::array<int, 5> languageCodes { 1, 2, 4, 5, 6 };

// Code for a stored `Language` value: 2, 4, 5 or 6 select that language, anything else English (1).
int LanguageCodeFromSetting(const QString &stored);
// List position 0..4 of a code; English for an unknown code.
int LanguagePosition(int code);

struct ControlTextRow {
    int tag = 0;
    int type = 0; // 1 caption, 2 hint
    int lang = 0;
    QString text;
};

struct MessageTextRow {
    int nr = 0;
    int lang = 0;
    QString text;
};

// The plain-text source of the language tables: one UTF-8 file per table, one line per entry,
// fields separated by TAB, the texts of all five languages side by side so a translator edits them
// with any text editor. The files are built into the program and loaded into the tables L1 and L2.
class LanguageSource
{
public:
    // Parsing collects every bad line in errors() and skips it; good lines are kept.
    static QList<ControlTextRow> parseControlTexts(const QByteArray &source, QStringList *errors = nullptr);
    static QList<MessageTextRow> parseMessages(const QByteArray &source, QStringList *errors = nullptr);

    // The sources built into the program.
    static QByteArray builtInControlTexts();
    static QByteArray builtInMessages();
};

} // namespace tintor
