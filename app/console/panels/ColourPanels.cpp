/*
 * Links colour units to fields on each head and lets the operator view and set each field's
 * reference density from the panels. SelectPanel either places a pending field on a unit, also on
 * heads tied by equal stripe, or shows the field's trend or last density. The step buttons and
 * btnSetupColorClick edit the reference texts and write them into the job in hundredths, logging
 * changes and storing reference spectra through references_. takeReferencesAutomatically takes
 * every measured field's last density as its reference, and PrepareRun resets the panels and fills
 * missing references from defaults_. All edits work on the PanelSlot of a unit and head.
 */
#include "ColourPanels.h"

#include "LanguageTexts.h"

#include <QLocale>
#include <cmath>

namespace tintor
{

namespace
{

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The operator's text as a single-precision number, as the edits have always read it.
std::optional<float> readNumber(const QString &text)
{
    bool ok = false;
    // The C locale is tried first, then the system locale, so both "1.25" and, in a comma locale,
    // "1,25" are read. Infinite and NaN values are refused.
    float value = QLocale::c().toFloat(text.trimmed(), &ok);
    if (!ok)
        value = QLocale().toFloat(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

ColourPanels::ColourPanels(
    JobRecipe &job, ConsoleRunState &state, ConsoleDisplay &display, const LanguageTexts &texts)
    : texts_(texts)
    , job_(job)
    , state_(state)
    , display_(display)
{
}

int ColourPanels::units() const
{
    return std::min(state_.colourUnits, Units);
}

QColor ColourPanels::fromColourValue(int32_t value)
{
    // Negative values mean no colour. Otherwise red is in the low byte: 0x0000FF gives pure red.
    if (value < 0)
        return ConsoleColours::Silver;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString ColourPanels::panelLine(int head, int field, int unit) const
{
    // The text ends with " (", so callers append the old and new values and a closing bracket.
    return texts_.message(134) + QLatin1Char(' ') + texts_.message(15) + QLatin1Char(' ')
        + QString::number(head) + QLatin1Char(' ') + texts_.message(24) + QLatin1Char(' ')
        + QString::number(field) + QLatin1Char(' ') + texts_.message(2) + QLatin1Char(' ')
        + QString::number(unit) + QStringLiteral(" (");
}

bool ColourPanels::fieldMeasured(int field, int head) const
{
    // Without a measurement source no field counts as measured.
    return measurements_ && field >= 1 && field <= PatchSlots
        && measurements_->hasMeasuredValues(field, head);
}

void ColourPanels::clearUnit(int unit)
{
    // The unit is emptied on every head, not just one.
    for (int h = 1; h <= HeadPositions; ++h) {
        job_.head(h).panelSlots[unit - 1] = 0;
        slot(unit, h).buttonColour = ConsoleColours::Silver;
    }
}

ColourPanels::SelectOutcome ColourPanels::SelectPanel(int unit, int head)
{
    if (unit < 1 || unit > Units || head < 1 || head > HeadPositions)
        return SelectOutcome::Nothing;
    const int field = Sysfield(unit, head);
    selected_ = { unit, head, field };
    // The selection is recorded even when no job is loaded.
    if (!state_.jobLoaded()) {
        if (dialogs_)
            dialogs_->inform(8);
        return SelectOutcome::NoJob;
    }
    if (display_.isVisible(ConsoleControl::btnOK)) {
        // Assign mode: any unit of the pending head already holding the field is cleared, then the
        // clicked unit is cleared on all heads and set on the pending head.
        if (pending_.field != 0) {
            const int f = pending_.field;
            const int h = pending_.head;
            for (int u = 1; u <= Units; ++u)
                if (Sysfield(u, h) == f)
                    clearUnit(u);
            clearUnit(unit);
            job_.head(h).panelSlots[unit - 1] = static_cast<uint8_t>(f);
            slot(unit, h).buttonColour = fromColourValue(job_.field(h, f).colour);
            for (int i = 1; i <= HeadPositions; ++i) {
                if (i == h)
                    continue;
                // Heads tied by equal stripe in either direction get the same field on this unit,
                // each with its own field colour.
                if (job_.head(i).equalStripe == h || job_.head(h).equalStripe == i) {
                    job_.head(i).panelSlots[unit - 1] = static_cast<uint8_t>(f);
                    slot(unit, i).buttonColour = fromColourValue(job_.field(i, f).colour);
                }
            }
            pending_ = {};
            return SelectOutcome::Assigned;
        }
        // Assign mode with nothing pending just empties the unit.
        clearUnit(unit);
        return SelectOutcome::Cleared;
    }
    const bool fieldInStrip = field >= 1 && field <= job_.head(head).fieldCount;
    if (!display_.isVisible(ConsoleControl::btnSetupColor))
        return fieldInStrip ? SelectOutcome::ShowTrend : SelectOutcome::Nothing;
    if (fieldInStrip && fieldMeasured(field, head)) {
        PanelSlot &s = slot(unit, head);
        s.editText = twoDecimals(measurements_->lastDensity(field, head));
        s.editColour = Amber;
        return SelectOutcome::DensityShown;
    }
    return SelectOutcome::Nothing;
}

void ColourPanels::eColorClick(int tag)
{
    // The tag encodes head * 100 + unit: 203 is head 2, unit 3.
    const int head = tag / 100;
    const int unit = tag % 100;
    if (head < 1 || head > HeadPositions || unit < 1 || unit > Units)
        return;
    editTarget_ = std::make_pair(head, unit);
    display_.show(ConsoleControl::btnColorUp);
    display_.show(ConsoleControl::btnColorDown);
}

void ColourPanels::btnColorUpClick()
{
    if (!editTarget_)
        return;
    PanelSlot &s = slot(editTarget_->second, editTarget_->first);
    if (s.editText.isEmpty())
        s.editText = QStringLiteral("0");
    const std::optional<float> x = readNumber(s.editText);
    // Only values below 2.49 step up, so the step stops at 2.49; unreadable text is left as it is.
    if (!x || !(double(*x) < 2.49))
        return;
    s.editText = twoDecimals(double(*x) + 0.01);
    s.editColour = Amber;
}

void ColourPanels::btnColorDownClick()
{
    if (!editTarget_)
        return;
    PanelSlot &s = slot(editTarget_->second, editTarget_->first);
    // An empty edit starts from 2.50 and so becomes 2.49.
    if (s.editText.isEmpty())
        s.editText = twoDecimals(2.5);
    const std::optional<float> x = readNumber(s.editText);
    if (!x)
        return;
    // Values below 0.01 go to 0.00 instead of going negative.
    s.editText = double(*x) < 0.01 ? twoDecimals(0) : twoDecimals(double(*x) - 0.01);
    s.editColour = Amber;
}

bool ColourPanels::btnColorSetupClick()
{
    // The edits are filled with the current references even when no job is loaded; false then
    // tells the caller to stop.
    for (int h = 1; h <= state_.headCount; ++h)
        for (int u = 1; u <= units(); ++u) {
            const int f = Sysfield(u, h);
            if (f >= 1 && fieldMeasured(f, h))
                slot(u, h).editText = twoDecimals(job_.field(h, f).reference / 100.0);
        }
    if (!state_.jobLoaded()) {
        if (dialogs_)
            dialogs_->inform(8);
        return false;
    }
    return true;
}

void ColourPanels::prepareReferenceEdits()
{
    for (int h = 1; h <= state_.headCount; ++h)
        for (int u = 1; u <= units(); ++u) {
            PanelSlot &s = slot(u, h);
            s.editColour = ConsoleColours::White;
            s.editEnabled = Sysfield(u, h) != 0;
        }
}

void ColourPanels::btnSetupColorClick()
{
    for (int h = 1; h <= state_.headCount; ++h)
        for (int u = 1; u <= units(); ++u) {
            PanelSlot &s = slot(u, h);
            if (s.editText.isEmpty())
                continue;
            const std::optional<float> x = readNumber(s.editText);
            if (!x) {
                s.editColour = ConsoleColours::Red;
                continue;
            }
            const int f = Sysfield(u, h);
            // Texts on units with no field, or with an unmeasured field, are skipped without a
            // colour change.
            if (f == 0 || !fieldMeasured(f, h))
                continue;
            // Accepted range is 0 up to but not including 2.99; anything else is marked red and
            // not stored.
            if (!(*x >= 0.0f && double(*x) < 2.99)) {
                s.editColour = ConsoleColours::Red;
                continue;
            }
            s.editColour = ConsoleColours::Lime;
            int32_t &reference = job_.field(h, f).reference;
            const int32_t old = reference;
            // Rounded to hundredths: 1.234 becomes 123.
            reference = static_cast<int32_t>(std::lround(double(*x) * 100));
            if (reference != old && log_)
                log_->addSettingsLine(panelLine(h, f, u) + twoDecimals(old / 100.0) + QStringLiteral("->")
                    + twoDecimals(reference / 100.0) + QLatin1Char(')'));
            // The spectrum is stored even when the reference did not change.
            StoreReferenceSpectrum(f, h);
        }
}

void ColourPanels::emptyRefusedEdits()
{
    for (auto &head : slots_)
        for (PanelSlot &s : head)
            if (s.editColour == ConsoleColours::Red)
                s.editText.clear();
}

void ColourPanels::takeReferencesAutomatically()
{
    struct Line {
        int head;
        int unit;
        QString text;
    };
    std::vector<Line> lines;
    // Old edit texts are gathered first, because the loop below overwrites them and the log needs
    // both the old and the new value.
    for (int h = 1; h <= state_.headCount; ++h) {
        if (job_.head(h).strip == 0)
            continue;
        for (int u = 1; u <= units(); ++u) {
            const int f = Sysfield(u, h);
            if (f >= 1 && fieldMeasured(f, h) && !slot(u, h).editText.isEmpty())
                lines.push_back({ h, u, panelLine(h, f, u) + slot(u, h).editText + QStringLiteral("->") });
        }
    }
    for (int h = 1; h <= state_.headCount; ++h) {
        if (job_.head(h).strip == 0)
            continue;
        for (int f = 1; f <= std::min<int>(job_.head(h).fieldCount, PatchSlots); ++f) {
            if (!fieldMeasured(f, h))
                continue;
            const double density = measurements_->lastDensity(f, h);
            if (!std::isfinite(density))
                continue;
            // Example: density 1.456 becomes 146, which shows as "1.46".
            const int v = static_cast<int>(std::lround(density * 100));
            for (int u = 1; u <= units(); ++u)
                if (Sysfield(u, h) == f)
                    slot(u, h).editText = twoDecimals(v / 100.0);
            job_.field(h, f).reference = v;
            StoreReferenceSpectrum(f, h);
        }
    }
    if (log_)
        for (Line &line : lines)
            log_->addSettingsLine(
                QStringLiteral("Auto ") + line.text + slot(line.unit, line.head).editText + QLatin1Char(')'));
}

bool ColourPanels::HasAssignedPanels() const
{
    for (int h = 1; h <= state_.headCount; ++h)
        for (int u = 1; u <= units(); ++u)
            if (Sysfield(u, h) != 0)
                return true;
    return false;
}

void ColourPanels::BuildFieldColourMap()
{
    for (int h = 1; h <= HeadPositions; ++h) {
        // Zero-based here, unlike MeasurementEvaluation's map; zero means no unit, and a later
        // unit wins for the same field.
        fieldToUnit_[h - 1].fill(0);
        for (int u = 1; u <= Units; ++u) {
            const int f = Sysfield(u, h);
            if (f >= 1 && f <= PatchSlots)
                fieldToUnit_[h - 1][f - 1] = u;
        }
    }
}

void ColourPanels::PrepareRun()
{
    for (int h = 1; h <= state_.headCount; ++h)
        for (int u = 1; u <= units(); ++u) {
            PanelSlot &s = slot(u, h);
            s.deviationText.clear();
            s.deviationColour = ConsoleColours::Silver;
            if (alarms_)
                alarms_->clearPanelAlarms(u, h);
            const QColor c = s.buttonColour;
            // Dark buttons get white text: dark blue (0, 0, 139) sums to 139.
            s.buttonFontColour = c.red() + c.green() + c.blue() <= 200 ? Qt::white : Qt::black;
            s.buttonText.clear();
        }
    for (int h = 1; h <= HeadPositions; ++h)
        for (int f = 1; f <= PatchSlots; ++f) {
            JobRecipe::Field &field = job_.field(h, f);
            // Only unset references of fields 2 to the head's field count are filled, and only
            // when defaults_ gives a value; field 1 is never filled.
            if (field.reference == 0 && f >= 2 && f <= job_.head(h).fieldCount && defaults_)
                if (const std::optional<double> d = defaults_->defaultReference(field.filter, f, h))
                    field.reference = static_cast<int32_t>(std::lround(100 * *d));
        }
}

void ColourPanels::StoreReferenceSpectrum(int field, int head)
{
    if (field < 1 || field > PatchSlots || head < 1 || head > HeadPositions || !references_)
        return;
    references_->StoreReferenceSpectrum(field, head);
}

void ColourPanels::clearPanels()
{
    // Every head and unit is reset, not just the configured ones.
    for (int h = 1; h <= HeadPositions; ++h)
        for (int u = 1; u <= Units; ++u) {
            if (alarms_)
                alarms_->clearPanelAlarms(u, h);
            PanelSlot &s = slot(u, h);
            s = PanelSlot {};
        }
}

} // namespace tintor
