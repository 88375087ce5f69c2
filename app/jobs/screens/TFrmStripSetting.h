#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tintor
{

class LanguageTexts;
class StripSettings;

// The strip settings of one head: a small borderless window over the recipe editor with the strip,
// the patch count, the equal strip and the custom strip's cycle time. Shows StripSettings.
class TFrmStripSetting : public QDialog
{
    Q_OBJECT
public:
    // apply: OK's action, 0 when applied (the window closes), else a refusal's message, which
    // `refuse` shows; the window then stays.
    TFrmStripSetting(StripSettings &settings, const LanguageTexts *texts, std::function<int()> apply,
        std::function<void(int message)> refuse, QWidget *parent = nullptr);

    // Shows the settings of head h modally, centred on the parent.
    int open(int h);
    void prepare(int h);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void showState();
    void step(int delta);
    QString message(int nr, const char *fallback) const;

    StripSettings &s_;
    const LanguageTexts *texts_;
    std::function<int()> apply_;
    std::function<void(int)> refuse_;
    bool showing_ = false;
    QLabel *lPos = nullptr;
    QCheckBox *StripCB = nullptr;
    QComboBox *cbStrip = nullptr, *cbPatchCount = nullptr, *cbEqual = nullptr;
    QComboBox *target_ = nullptr;
    QLineEdit *eTime = nullptr;
    QToolButton *btnUp = nullptr, *btnDown = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};

} // namespace tintor
