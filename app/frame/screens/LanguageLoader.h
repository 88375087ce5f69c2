#pragma once

#include "LanguageSource.h"
#include "LanguageTexts.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace tintor
{

// Applies a language to the screens: (1) captions and hints of tagged controls from L1,
// (2) the message table from L2, (3) the fixed captions that screens set from messages.
// Step 3 is LanguageTexts::languageApplied: screens connect to it with themselves as context.
class LanguageLoader
{
public:
    enum class Failure { None, ControlTexts, Messages };
    struct Result {
        Failure failure = Failure::None;
        QString detail;
        // Language message to log and show for the failure (220 or 221), 0 when none.
        int messageNumber() const
        {
            return failure == Failure::ControlTexts ? 220 : failure == Failure::Messages ? 221 : 0;
        }
    };

    // Runs the three steps for the language code on the given roots and everything they own;
    // with no roots, on every top-level widget of the application.
    static Result apply(LanguageTexts &texts, int code, QSqlDatabase db, const QList<QObject *> &roots = {});

    // Step 1 alone: applies rows (all of one language) to the roots and their children.
    static void applyControlTexts(const QList<ControlTextRow> &rows, const QList<QObject *> &roots);
};

} // namespace tintor
