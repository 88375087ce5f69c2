#pragma once

#include "ConsoleOutputs.h"
#include "ConsoleRunState.h"
#include "EngineLimits.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "ReferenceSpectrumStore.h"

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace tintor
{

// The default reference of the colour settings for a filter code and field (density, not x 100).
class ColourDefaults
{
public:
    virtual ~ColourDefaults() = default;
    // The density that field f of head h takes as its reference at filter code a; none when the
    // field has nothing to take it from.
    virtual std::optional<double> defaultReference(int filterCode, int field, int head) const = 0;
};

// One colour panel: what its button, deviation box and reference edit show.
struct PanelSlot {
    QColor buttonColour = ConsoleColours::Silver;
    QColor buttonFontColour = Qt::black;
    QString buttonText;
    QString deviationText;
    QColor deviationColour = ConsoleColours::Silver;
    QString editText;
    QColor editColour = ConsoleColours::White;
    bool editEnabled = false;
};

// The colour panels of the console: assignment of fields to panels, selection, the reference set-up
// and the per-run preparation. The panel texts during a run are written by the evaluation through
// slot(). Units 1 to 16, heads 1 to 4, fields 1 to 64.
class ColourPanels
{
public:
    static constexpr int Units = JobRecipe::PanelSlots;
    static constexpr QColor Amber { 255, 168, 21 };

    ColourPanels(JobRecipe &job, ConsoleRunState &state, ConsoleDisplay &display, const LanguageTexts &texts);

    void setMeasurements(FieldMeasurements *measurements) { measurements_ = measurements; }
    void setEventLog(ConsoleEventLog *log) { log_ = log; }
    void setDialogs(ConsoleDialogs *dialogs) { dialogs_ = dialogs; }
    void setColourDefaults(ColourDefaults *defaults) { defaults_ = defaults; }
    void setAlarms(ConsoleAlarms *alarms) { alarms_ = alarms; }
    // Set and Auto store each new reference's colour and spectrum here.
    void setReferenceStore(ReferenceSpectrumStore *references) { references_ = references; }

    PanelSlot &slot(int unit, int head) { return slots_[head - 1][unit - 1]; }
    const PanelSlot &slot(int unit, int head) const { return slots_[head - 1][unit - 1]; }
    int units() const;
    bool used(int unit, int head) const
    {
        return unit >= 1 && unit <= units() && head >= 1 && head <= state_.headCount;
    }

    int Sysfield(int unit, int head) const { return job_.head(head).panelSlots[unit - 1]; }
    int fieldUnit(int field, int head) const { return fieldToUnit_[head - 1][field - 1]; }

    struct Selection {
        int unit = 0;
        int head = 0;
        int field = 0;
    };
    const Selection &selected() const { return selected_; }
    // The stripe view picks a field that waits for a panel.
    void setPendingAssignment(int field, int head) { pending_ = { 0, head, field }; }
    bool hasPendingAssignment() const { return pending_.field != 0; }
    void cancelPendingAssignment() { pending_ = {}; }
    const Selection &pendingAssignment() const { return pending_; }
    // The stripe view selects a field without a panel (unit 0); the chart shows it.
    void selectField(int head, int field) { selected_ = { 0, head, field }; }

    // What a click on a panel led to.
    enum class SelectOutcome { NoJob, Assigned, Cleared, ShowTrend, DensityShown, Nothing };
    SelectOutcome SelectPanel(int unit, int head);
    SelectOutcome btnColorClick(int tag) { return SelectPanel(tag % 100, tag / 100); }
    // The edit (tag 100 x head + unit) becomes the target of Up and Down.
    void eColorClick(int tag);
    std::optional<std::pair<int, int>> editTarget() const { return editTarget_; } // head, unit

    void btnColorUpClick();
    void btnColorDownClick();
    // "Colors": fills the edits; false (message 8 shown) without a job. The caller then sets ShowMode(1).
    bool btnColorSetupClick();
    // The edits of the set-up: white, enabled where the slot has a field (ShowMode 1).
    void prepareReferenceEdits();
    void btnSetupColorClick();
    // "Back" after ShowMode(2): red edits are emptied.
    void emptyRefusedEdits();
    // "Auto" after its confirmation: takes every reference from the measurement.
    void takeReferencesAutomatically();

    bool HasAssignedPanels() const;
    void BuildFieldColourMap();
    // Run: the panels' deviations and alarms emptied and the missing references taken from the
    // colour defaults (the evaluation starts every field afresh when the cycle reports the run
    // prepared).
    void PrepareRun();
    // Hands the field to the reference store (nothing without one).
    void StoreReferenceSpectrum(int field, int head);
    // ResetConsole: every panel's texts and edit emptied, colours silver, fonts black.
    void clearPanels();

    // Colour value with red in the low byte.
    static QColor fromColourValue(int32_t value);
    // The settings-log line of a panel: "<134> <15> h <24> f <2> u (".
    QString panelLine(int head, int field, int unit) const;
    const LanguageTexts &texts() const { return texts_; }

private:
    const LanguageTexts &texts_;
    bool fieldMeasured(int field, int head) const;
    void clearUnit(int unit);

    JobRecipe &job_;
    ConsoleRunState &state_;
    ConsoleDisplay &display_;
    FieldMeasurements *measurements_ = nullptr;
    ConsoleEventLog *log_ = nullptr;
    ConsoleDialogs *dialogs_ = nullptr;
    ColourDefaults *defaults_ = nullptr;
    ConsoleAlarms *alarms_ = nullptr;
    ReferenceSpectrumStore *references_ = nullptr;
    std::array<std::array<PanelSlot, Units>, HeadPositions> slots_ {};
    std::array<std::array<int, PatchSlots>, HeadPositions> fieldToUnit_ {};
    Selection selected_;
    Selection pending_;
    std::optional<std::pair<int, int>> editTarget_;
};

} // namespace tintor
