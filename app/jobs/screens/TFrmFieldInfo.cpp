/*
 * Draws a small framed panel of seven caption-and-value rows about one field, with a colour swatch
 * in its top-right corner. The constructor lays out the labels once and hides the panel.
 * showContent stores a FieldInfoContent, rewrites the three tolerance captions and every value,
 * and repaints. paintEvent draws the swatch from the stored content, so it always matches what
 * showContent last received.
 */
#include "TFrmFieldInfo.h"

#include "LanguageTexts.h"
#include "Tag.h"

#include <QLabel>
#include <QPainter>

namespace tintor
{

namespace
{

// A language message, or the given text while the language has none.
QString message(const LanguageTexts *texts, int nr, const char *fallback)
{
    const QString text = texts ? texts->message(nr) : QString();
    // Unlike tr, the fallback is taken as plain UTF-8 and is not translated.
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

TFrmFieldInfo::TFrmFieldInfo(const LanguageTexts *texts, QWidget *parent)
    : QFrame(parent)
    , texts_(texts)
{
    setObjectName(QStringLiteral("TFrmFieldInfo"));
    setAccessibleName(tr("Field information"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    setPalette(pal);
    setFixedSize(Width, Height);
    const char *names[Rows] = { "lInfoField", "lInfoDensity", "lInfoWave", "lInfoReference", "lInfoPrealarm",
        "lInfoAlarm", "lInfoComment" };
    const char *captions[Rows]
        = { "Patch no.", "Current", "Wave length", "Reference", "Warning", "Alarm", "Comment" };
    // The three tables line up by row. Reference, warning and alarm have tag 0 and stay untagged,
    // because showContent retitles them.
    const int tags[Rows] = { 1702, 1603, 1706, 0, 0, 0, 1710 };
    for (int r = 0; r < Rows; ++r) {
        captions_[r] = new QLabel(tr(captions[r]), this);
        if (tags[r])
            SetTag(captions_[r], tags[r]);
        // Rows are 25 pixels apart from y 6. The last row, r 6, starts at 156 and ends at 178,
        // inside the 190-pixel height.
        captions_[r]->setGeometry(6, 6 + 25 * r, 186, 22);
        values_[r] = new QLabel(this);
        values_[r]->setObjectName(QLatin1String(names[r]));
        // The field-number value is 70 wide instead of 128, which leaves room for the swatch at x
        // 288 on the same top row.
        values_[r]->setGeometry(196, 6 + 25 * r, r == 0 ? 70 : 128, 22);
        values_[r]->setAccessibleName(captions_[r]->text());
    }
    swatch_ = QRect(Width - 42, 6, 34, 22);
    hide();
}

void TFrmFieldInfo::showContent(const FieldInfoContent &content)
{
    content_ = content;
    // The three tolerance captions switch between halftone and solid wording for each field.
    captions_[3]->setText(
        message(texts_, content.referenceCaption, content.halftone ? "Reference (%)" : "Reference"));
    captions_[4]->setText(
        message(texts_, content.prealarmCaption, content.halftone ? "Warning (%)" : "Warning"));
    captions_[5]->setText(message(texts_, content.alarmCaption, content.halftone ? "Alarm (%)" : "Alarm"));
    const QString values[Rows] = { QString::number(content.field), content.density, content.wavelength,
        content.reference, content.prealarm, content.alarm, content.comment };
    for (int r = 0; r < Rows; ++r) {
        values_[r]->setText(values[r]);
        values_[r]->setAccessibleName(captions_[r]->text());
        values_[r]->setAccessibleDescription(values[r]);
    }
    // The head number is shown as a letter: head 1 gives 'A' and head 2 gives 'B'.
    setAccessibleDescription(tr("Head %1, field %2").arg(QChar(u'A' + content.head - 1)).arg(content.field));
    update();
}

QString TFrmFieldInfo::valueText(int row) const
{
    return row >= 0 && row < Rows ? values_[row]->text() : QString();
}

QString TFrmFieldInfo::captionText(int row) const
{
    return row >= 0 && row < Rows ? captions_[row]->text() : QString();
}

void TFrmFieldInfo::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // A negative colour means no swatch is drawn.
    if (content_.colour < 0)
        return;
    QPainter p(this);
    const int c = content_.colour;
    p.fillRect(swatch_, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    if (content_.halftone)
        p.fillRect(swatch_.adjusted(1, 1, -1, -1), QBrush(Qt::black, Qt::BDiagPattern));
    p.setPen(Qt::black);
    p.drawRect(swatch_);
}

} // namespace tintor
