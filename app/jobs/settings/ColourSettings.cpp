/*
 * Edits one strip field's colour settings in a JobRecipe: reference, pre-alarm, alarm, filter
 * wave, mode and solid field. LoadField picks the head and field, and buildLists turns the stored
 * values into indexes in the reference, pre-alarm and alarm lists. When a halftone has a usable
 * solid density, these lists hold tone percentages computed through DotArea against that solid;
 * otherwise they hold densities in hundredths. Choose* methods change the indexes or mode and emit
 * changed. SolidFieldClicked finishes a halftone's solid choice. Ok converts the indexes back,
 * checks the tolerances, writes the field, reports settings lines and propagates the result to
 * heads that read the same strip.
 */
#include "ColourSettings.h"

#include "Colorimetry.h"
#include "ReferenceDensity.h"
#include "ReferenceScan.h"
#include "StripFields.h"

#include <algorithm>
#include <cmath>

namespace tintor
{

// Each entry pairs a caption with a filter code; wave_ is an index into this table.
const std::array<ColourSettings::Wave, 10> ColourSettings::Waves { { { "Cyan", 23 }, { "Magenta", 14 },
    { "Yellow", 3 }, { "Black", 64 }, { "Special 470", 7 }, { "Special 490", 9 }, { "Special 510", 11 },
    { "Special 570", 17 }, { "Special 590", 19 }, { "Special 670", 27 } } };

namespace
{

// Index of "Black" in Waves: the default for a field without a filter, and never chosen as a
// nearest match.
constexpr int BlackEntry = 3;

// Rounds to the nearest integer; under the default rounding mode ties go to even, so 2.5 gives 2
// and 3.5 gives 4.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

// Example: code 3 gives 430 and code 27 gives 670; codes 14 and 23 are exceptions, at 535 and 625.
int ColourSettings::Wavelength(int code)
{
    if (code == 14)
        return 535;
    if (code == 23)
        return 625;
    return 400 + 10 * code;
}

// An exact code match wins; otherwise the nearest wavelength is chosen, and ties keep the earlier
// entry. Example: code 5 (450) is 20 from Yellow (430) and 20 from Special 470, so Yellow, index
// 2, is chosen.
int ColourSettings::WaveIndexFor(int code)
{
    for (size_t i = 0; i < Waves.size(); ++i)
        if (Waves[i].code == code)
            return int(i);
    int best = 0;
    int distance = -1;
    for (size_t i = 0; i < Waves.size(); ++i) {
        if (int(i) == BlackEntry)
            continue;
        const int d = std::abs(Wavelength(Waves[i].code) - Wavelength(code));
        if (distance < 0 || d < distance) {
            distance = d;
            best = int(i);
        }
    }
    return best;
}

ColourSettings::ColourSettings(JobRecipe &job, QObject *parent)
    : QObject(parent)
    , job_(job)
{
}

QString ColourSettings::messageText(int nr, const char *fallback) const
{
    const QString text = message ? message(nr) : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

int ColourSettings::solidDensity() const
{
    // A solid index outside 1..PatchSlots gives 0, which turns off tone mode in buildLists.
    if (solid_ < 1 || solid_ > PatchSlots)
        return 0;
    const JobRecipe::Field &solid = job_.field(head_, solid_);
    // A field with no measured spectrum uses its stored reference; otherwise its density is read
    // at the solid field's own filter.
    if (solid.spectrum.pointCount == 0)
        return solid.reference;
    return ReferenceDensityAt(solid.spectrum, solid.filter);
}

ColourSettings::Density ColourSettings::DensityAt(int code) const
{
    Density d;
    if (!loaded())
        return d;
    const JobRecipe::Field &f = job_.field(head_, field_);
    int D = f.spectrum.pointCount > 0 ? ReferenceDensityAt(f.spectrum, code) : 0;
    int R = f.reference;
    // A non-zero stored reference overrides the density read from the curve.
    if (R != 0 && R != D)
        D = R;
    // Returns a default-constructed Density when the density falls outside
    // 0..MaxReferenceHundredths.
    if (D < 0 || D > MaxReferenceHundredths)
        return d;
    d.density = D;
    if (solid_ != field_ && solid_ >= 1 && solid_ <= PatchSlots) {
        const int S = solidDensity();
        // With no stored reference, the reference tone equals the current tone.
        if (R == 0)
            R = D;
        if (S > 0) {
            d.referenceTone = std::clamp(roundEven(DotArea(R / 100.0, S / 100.0, 0)), 0, 100);
            d.currentTone = std::clamp(roundEven(DotArea(D / 100.0, S / 100.0, 0)), 0, 100);
        }
    }
    return d;
}

bool ColourSettings::LoadField(int h, int f)
{
    if (h < 1 || h > HeadPositions || f < 1 || f > job_.head(h).fieldCount)
        return false;
    JobRecipe::Field &field = job_.field(h, f);
    // A field without a solid field is reset through StripFields before its solidField is read.
    if (field.solidField < 1)
        StripFields::ResetField(job_, h, f, true);
    head_ = h;
    field_ = f;
    solid_ = field.solidField;
    halftone_ = solid_ != f;
    tone_ = halftone_;
    comment_ = field.comment;
    // A field without a filter starts on Black.
    wave_ = field.filter != 0 ? WaveIndexFor(field.filter) : BlackEntry;
    buildLists(true);
    emit changed();
    return true;
}

// Turns a density tolerance into a tone difference: the tone at reference plus tolerance, minus
// the reference tone, clamped to low..high. It reads S_, so buildLists must set S_ first.
int ColourSettings::toneTolerance(int reference, int tolerance, int referenceTone, int low, int high) const
{
    const int tone = roundEven(DotArea((reference + tolerance) / 100.0, S_ / 100.0, 0));
    return std::clamp(std::abs(tone - referenceTone), low, high);
}

void ColourSettings::buildLists(bool refreshReference)
{
    const JobRecipe::Field &f = job_.field(head_, field_);
    S_ = solidDensity();
    const Density d = DensityAt(Waves[size_t(wave_)].code);
    // A halftone field that is still its own solid field shows densities.
    const bool tone = tone_ && halftone_ && solid_ != field_ && S_ > 0;
    if (d.density < 0)
        current_.clear();
    else if (tone)
        current_ = QString::number(d.density / 100.0, 'f', 2) + QStringLiteral(" (%1%)").arg(d.currentTone);
    else
        current_ = QString::number(d.density / 100.0, 'f', 2);
    if (tone) {
        const int refTone = d.referenceTone > 0 ? d.referenceTone : d.currentTone;
        // A wave change keeps the chosen tone unless a refresh is asked for or the index is out of
        // range for the tone list.
        if (refreshReference || refIndex_ >= ToneEntries)
            refIndex_ = std::clamp(refTone, 1, ToneEntries) - 1;
        const int R = f.reference != 0 ? f.reference : std::max(d.density, 0);
        preIndex_ = toneTolerance(R, f.prealarm, refTone, 1, 15) - 1;
        alarmIndex_ = toneTolerance(R, f.alarm, refTone, 2, 16) - 1;
    } else {
        // A stored reference is shown whatever the curve gives.
        const int R = f.reference != 0 ? f.reference : std::max(d.density, 0);
        // The density list runs downward from MaxReferenceHundredths, so a reference of 150 sits
        // at index MaxReferenceHundredths-150 and shows as "1.50". Leaving tone mode always
        // recomputes the index.
        if (refreshReference || refIndex_ >= DensityEntries || tone_)
            refIndex_ = MaxReferenceHundredths - std::clamp(R, 0, MaxReferenceHundredths);
        // The stored tolerances are used directly; pre-alarm n sits at index n-1.
        preIndex_ = std::clamp(int(f.prealarm), 1, 15) - 1;
        alarmIndex_ = std::clamp(int(f.alarm), 1, 16) - 1;
    }
    // tone_ becomes the mode that was actually possible, so tone mode asked for without a solid
    // density falls back to density.
    tone_ = tone;
}

QStringList ColourSettings::referenceEntries() const
{
    QStringList entries;
    if (tone_) {
        for (int t = 1; t <= ToneEntries; ++t)
            entries << QString::number(t) + QLatin1Char('%');
    } else {
        for (int r = MaxReferenceHundredths; r >= 0; --r)
            entries << QString::number(r / 100.0, 'f', 2);
    }
    return entries;
}

QStringList ColourSettings::prealarmEntries() const
{
    QStringList entries;
    for (int n = 1; n <= 15; ++n)
        entries << QString::number(n) + (tone_ ? QStringLiteral("%") : QString());
    return entries;
}

QStringList ColourSettings::alarmEntries() const
{
    QStringList entries;
    for (int n = 1; n <= 16; ++n)
        entries << QString::number(n) + (tone_ ? QStringLiteral("%") : QString());
    return entries;
}

std::array<int, 3> ColourSettings::captions() const
{
    // The caption message numbers depend only on whether the field is a halftone.
    return halftone_ ? std::array<int, 3> { 278, 279, 280 } : std::array<int, 3> { 275, 276, 277 };
}

void ColourSettings::SetPatchTypeLocked(bool locked)
{
    locked_ = locked;
    // A lock ends any wait for a solid field click.
    if (locked_)
        waiting_ = false;
    emit changed();
}

void ColourSettings::ToggleWaitingForSolid()
{
    // While locked, the toggle can only end a wait, never start one.
    if (locked_ && !waiting_)
        return;
    waiting_ = !waiting_;
    emit changed();
}

void ColourSettings::ChoosePatchType(bool halftone)
{
    if (!loaded() || locked_)
        return;
    halftone_ = halftone;
    // A halftone waits for a click on its solid field; a solid field becomes its own solid and is
    // stored at once.
    if (halftone) {
        tone_ = true;
        waiting_ = true; // for the click on its solid field
    } else {
        solid_ = field_;
        job_.field(head_, field_).solidField = field_;
        tone_ = false;
        waiting_ = false;
        emit fieldStored(head_, field_);
    }
    buildLists(false);
    emit changed();
}

void ColourSettings::ChooseMode(bool tone)
{
    // Tone mode is refused for a field that is its own solid, and density mode is kept.
    if (tone && solid_ == field_) {
        tone_ = false;
        emit refused(MessageOwnSolid);
    } else {
        tone_ = tone;
    }
    buildLists(true);
    emit changed();
}

void ColourSettings::ChooseWave(int index)
{
    if (index < 0 || index >= int(Waves.size()))
        return;
    wave_ = index;
    buildLists(false);
    emit changed();
}

void ColourSettings::ChooseReference(int index)
{
    // Clamped to the length of the current list, which differs between tone and density mode.
    refIndex_ = std::clamp(index, 0, int(referenceEntries().size()) - 1);
    emit changed();
}

void ColourSettings::ChoosePrealarm(int index)
{
    preIndex_ = std::clamp(index, 0, 14);
    emit changed();
}

void ColourSettings::ChooseAlarm(int index)
{
    alarmIndex_ = std::clamp(index, 0, 15);
    emit changed();
}

void ColourSettings::SolidFieldClicked(int h, int a)
{
    // The wait ends on any click, even one outside this head or outside the field range.
    if (!waiting_)
        return;
    waiting_ = false;
    if (h == head_ && a >= 1 && a <= job_.head(h).fieldCount) {
        JobRecipe::Field &f = job_.field(head_, field_);
        f.solidField = a;
        f.filter = job_.field(h, a).filter;
        // Clearing the reference makes LoadField derive it again against the new solid field.
        f.reference = 0;
        StripFields::PropagateEqualStrips(job_, headCount, head_, recording && recording());
        emit fieldStored(head_, field_);
        const int keep = field_;
        LoadField(head_, keep);
    }
    emit changed();
}

int ColourSettings::Ok()
{
    if (!loaded())
        return 0;
    JobRecipe::Field &f = job_.field(head_, field_);
    // 1. Tolerances, from tone values through the solid density.
    int prealarm = preIndex_ + 1;
    int alarm = alarmIndex_ + 1;
    int reference = 0;
    if (tone_) {
        // Tone to density: tone refIndex_+1 gives the base density through TintDensity, and each
        // tolerance is the density difference, in hundredths, at that tone plus the tolerance
        // tone. Example: pre-alarm index 2 means 3%, measured at the reference tone plus 3.
        const double ref = refIndex_ + 1;
        const double solid = S_ / 100.0;
        const double base = TintDensity(ref / 100.0, solid);
        prealarm = roundEven((TintDensity((prealarm + ref) / 100.0, solid) - base) * 100.0);
        alarm = roundEven((TintDensity((alarm + ref) / 100.0, solid) - base) * 100.0);
        reference = roundEven(base * 100.0);
    } else {
        // Density mode turns the index back into hundredths.
        reference = MaxReferenceHundredths - refIndex_;
    }
    // 2. The pre-alarm below the alarm, or nothing is stored.
    if (prealarm >= alarm) {
        emit refused(MessageTolerances);
        return MessageTolerances;
    }
    // 3, 4. The field's settings.
    f.prealarm = uint8_t(std::clamp(prealarm, 0, 255));
    f.alarm = uint8_t(std::clamp(alarm, 0, 255));
    f.comment = comment_;
    f.reference = std::clamp(reference, 0, MaxReferenceHundredths);
    f.filter = uint8_t(Waves[size_t(wave_)].code);
    f.mode = tone_ ? 1 : 0;
    f.solidField = solid_;
    // 6. The settings line, for this head and every head that reads the same strip.
    const QString values = QStringLiteral(" (%1; %2; +/- %3)")
                               .arg(QString::number(f.reference / 100.0, 'f', 2))
                               .arg(f.filter == 64 ? 0 : Wavelength(f.filter))
                               .arg(alarmEntries().value(alarmIndex_));
    const auto line = [&](int h) {
        QString text = messageText(133, "Reference changed:") + QLatin1Char(' ') + messageText(15, "Head")
            + QLatin1Char(' ') + QString::number(h) + QLatin1Char(' ') + messageText(24, "Field")
            + QLatin1Char(' ') + QString::number(field_);
        const auto &panel = job_.head(h).panelSlots;
        // Adds the 1-based number of the first panel slot that holds this field, if any.
        for (size_t s = 0; s < panel.size(); ++s)
            if (panel[s] == field_) {
                text += QLatin1Char(' ') + messageText(2, "Unit") + QLatin1Char(' ') + QString::number(s + 1);
                break;
            }
        emit settingsLine(text + values);
    };
    line(head_);
    // Heads linked to this one through equalStripe, in either direction, also get a settings line.
    for (int h = 1; h <= HeadPositions; ++h)
        if (h != head_ && (job_.head(h).equalStripe == head_ || job_.head(head_).equalStripe == h))
            line(h);
    // 7. Heads that read the same strip take the settings.
    StripFields::PropagateEqualStrips(job_, headCount, head_, recording && recording());
    // Written again after PropagateEqualStrips, so this field keeps the chosen mode whatever that
    // call does.
    f.mode = tone_ ? 1 : 0;
    // 8. A halftone field must relate to another field.
    int result = 0;
    // A halftone that is still its own solid is stored, but it falls back to solid and returns the
    // refusal's message.
    if (halftone_ && solid_ == field_) {
        halftone_ = false;
        result = MessageOwnSolid;
        emit refused(MessageOwnSolid);
    } else if (!halftone_) {
        f.solidField = field_;
    }
    emit fieldStored(head_, field_);
    buildLists(true);
    emit changed();
    return result;
}

} // namespace tintor
