#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tintor
{

class ColourSettings;
struct JobRecipe;
class LanguageTexts;

// The colour settings of one field: a small borderless window that stays on top of the recipe
// editor, with the patch type and its solid field, the wavelength, the current density, the
// reference, the tolerances and the comment. Shows ColourSettings.
class TFrmColorSettings : public QDialog
{
    Q_OBJECT
public:
    TFrmColorSettings(ColourSettings &settings, const JobRecipe &job, const LanguageTexts *texts,
        std::function<void(int message)> refuse, QWidget *parent = nullptr);

    // Loads field f of head h and shows the window (brought to the front).
    void showField(int h, int f);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void showState();
    void step(int delta);
    QString message(int nr, const char *fallback) const;

    ColourSettings &s_;
    const JobRecipe &job_;
    const LanguageTexts *texts_;
    std::function<void(int)> refuse_;
    bool showing_ = false;
    QLabel *lStripe = nullptr, *lField = nullptr, *imgHalf = nullptr, *lFullField = nullptr,
           *shFull = nullptr, *lDens = nullptr;
    QLabel *refCaption_ = nullptr, *preCaption_ = nullptr, *alarmCaption_ = nullptr;
    QComboBox *cbPatchType = nullptr, *cbWave = nullptr, *cbRef = nullptr, *cbPreAlarm = nullptr,
              *cbAlarm = nullptr;
    QComboBox *target_ = nullptr;
    QLineEdit *eComment = nullptr;
    QPushButton *btnFull = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    QToolButton *btnUp = nullptr, *btnDown = nullptr;
};

} // namespace tintor
