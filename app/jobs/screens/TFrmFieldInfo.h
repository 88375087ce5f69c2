#pragma once

#include "FieldInformation.h"

#include <QFrame>

class QLabel;

namespace tintor
{

class LanguageTexts;

// The small information window beside a strip picture: what FieldInformation describes for the
// field under the mouse.
class TFrmFieldInfo : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Width = 330;
    static constexpr int Height = 190;

    // Captions come from texts when given, otherwise in English.
    explicit TFrmFieldInfo(const LanguageTexts *texts, QWidget *parent = nullptr);

    void showContent(const FieldInfoContent &content);
    const FieldInfoContent &content() const { return content_; }

    // Shown texts by their row: "Patch no.", density, wavelength, reference, warning, alarm, comment.
    QString valueText(int row) const;
    QString captionText(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int Rows = 7;
    const LanguageTexts *texts_;
    FieldInfoContent content_;
    QLabel *captions_[Rows] {};
    QLabel *values_[Rows] {};
    QRect swatch_;
};

} // namespace tintor
