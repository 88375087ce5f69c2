#include "LanguageSource.h"
#include "LanguageTexts.h"
#include "ScreenLook.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace tintor;

// Every message fits the information box's message label (335 x 82 pixels, word wrap,
// Arial 21 px bold) in every language, so a translation never loses its last line.
TEST(LanguageSource, EveryMessageFitsTheInformationBox)
{
    const QFontMetrics metrics(look::arialPx(21, true));
    const QRect label(0, 0, 335, 82);
    for (const MessageTextRow &row : LanguageSource::parseMessages(LanguageSource::builtInMessages())) {
        const QString text = LanguageTexts::expandLineBreaks(row.text);
        const QRect needed
            = metrics.boundingRect(label, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        EXPECT_LE(needed.height(), label.height())
            << row.nr << " (" << row.lang << "): " << text.toStdString();
        EXPECT_LE(needed.width(), label.width()) << row.nr << " (" << row.lang << "): " << text.toStdString();
    }
}
