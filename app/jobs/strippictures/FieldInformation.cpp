/*
 * Builds the text the field information window shows and decides, from mouse movements, whether
 * that window is shown, hidden or left alone. Describe reads a field from the job and, when its
 * solid field is another field with a density, turns its reference, density and tolerances into
 * tone values; CurveDensity and FilterName supply the density at a filter and the filter's name.
 * hover and leavePictures share the last head and field shown and the shown flag, so moves over
 * the same field return Keep and content_ is rebuilt only when Show is returned.
 */
#include "FieldInformation.h"

#include "Colorimetry.h"
#include "EngineLimits.h"
#include "StripPictureGeometry.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tintor
{

namespace
{

struct WaveEntry {
    const char *name;
    int code;
};
constexpr WaveEntry WaveList[] = { { "Cyan", 23 }, { "Magenta", 14 }, { "Yellow", 3 },
    { "Black", BlackFilter }, { "Special 470", 7 }, { "Special 490", 9 }, { "Special 510", 11 },
    { "Special 570", 17 }, { "Special 590", 19 }, { "Special 670", 27 } };

QString hundredths(int value)
{
    // Values are in hundredths, so 137 becomes "1.37".
    return QString::number(value / 100.0, 'f', 2);
}

int tone(int density, int solid)
{
    // Both densities are passed to DotArea in real units, and the result is rounded to a whole
    // percentage.
    return int(std::lround(DotArea(density / 100.0, solid / 100.0, 0.0)));
}

} // namespace

int FieldInformation::CurveDensity(const JobRecipe::SpectralReference &spectrum, int filter)
{
    if (spectrum.pointCount <= 0)
        return -1;
    double density = 0.0;
    // The black filter takes the highest density among the curve's points.
    if (filter == BlackFilter)
        density = *std::max_element(spectrum.density.begin(), spectrum.density.begin() + spectrum.pointCount);
    else if (filter >= 1 && filter < spectrum.pointCount)
        density = spectrum.density[size_t(filter)];
    return int(std::lround(density * 100.0));
}

QString FieldInformation::FilterName(int filter)
{
    if (filter <= 0)
        return QString();
    // Exact codes are tried first, so "Black" is only reached by its own code.
    for (const WaveEntry &e : WaveList)
        if (e.code == filter)
            return QString::fromLatin1(e.name);
    // The nearest wavelength, "Black" excluded; on equal distance the entry listed earlier.
    const WaveEntry *best = nullptr;
    for (const WaveEntry &e : WaveList)
        if (e.code != BlackFilter && (!best || std::abs(e.code - filter) < std::abs(best->code - filter)))
            best = &e;
    return best ? QString::fromLatin1(best->name) : QString();
}

FieldInfoContent FieldInformation::Describe(const JobRecipe &job, int head, int field)
{
    FieldInfoContent c;
    c.head = head;
    c.field = field;
    const JobRecipe::Field &f = job.field(head, field);
    // A solid field below 1 means the field is its own solid field.
    const int solid = f.solidField < 1 ? field : f.solidField;
    c.halftone = solid != field;
    c.colour = f.colour;
    c.comment = f.comment;
    c.wavelength = FilterName(f.filter);
    c.referenceCaption = c.halftone ? 278 : 275;
    c.prealarmCaption = c.halftone ? 279 : 276;
    c.alarmCaption = c.halftone ? 280 : 277;

    int d = CurveDensity(f.spectrum, f.filter);
    int r = f.reference;
    // A stored reference that differs from the curve's density replaces it: curve 150 and
    // reference 140 show 1.40.
    if (r != 0 && r != d)
        d = r;
    // Only 0 to 299 is shown as a density.
    const bool densityShown = d >= 0 && d <= 299;
    c.density = densityShown ? hundredths(d) : QString();
    if (r == 0)
        r = std::max(d, 0);

    // A halftone field relates its densities to its solid field's as tone values.
    int s = 0;
    bool tones = false;
    if (c.halftone && solid >= 1 && solid <= PatchSlots) {
        const JobRecipe::Field &sf = job.field(head, solid);
        // The solid field's density comes from its curve when it has points, else from its stored
        // reference.
        s = sf.spectrum.pointCount > 0 ? CurveDensity(sf.spectrum, sf.filter) : sf.reference;
        // A solid density of 0 or less cannot give tone values, so the densities are shown
        // instead.
        tones = s > 0;
    }
    if (!tones) {
        c.reference = hundredths(r);
        c.prealarm = QString::number(f.prealarm);
        c.alarm = QString::number(f.alarm);
        return c;
    }
    const int referenceTone = tone(r, s);
    const int currentTone = tone(std::max(d, 0), s);
    if (densityShown)
        c.density += QStringLiteral(" (%1%)").arg(currentTone);
    c.reference = QStringLiteral("%1%").arg(referenceTone);
    // Each tolerance becomes the tone distance between the reference and the reference plus that
    // tolerance, limited to 2..16 for the alarm and 1..15 for the pre-alarm.
    c.alarm = QStringLiteral("%1%").arg(std::clamp(std::abs(tone(r + f.alarm, s) - referenceTone), 2, 16));
    c.prealarm
        = QStringLiteral("%1%").arg(std::clamp(std::abs(tone(r + f.prealarm, s) - referenceTone), 1, 15));
    return c;
}

FieldInformation::Action FieldInformation::hover(
    int head, int imageY, int imageHeight, double fieldHeight, const Situation &situation)
{
    // While any of these holds, the window is left exactly as it is.
    if (situation.fieldEditorShown || situation.scrolling || situation.waitingForSolidField
        || situation.scanRunning || !situation.hasStrip)
        return Action::Keep;
    if (head < 1 || head > HeadPositions)
        return Action::Keep;
    const int field = StripPictureGeometry::FieldAt(imageHeight, imageY, fieldHeight);
    const int count = job_.head(head).fieldCount;
    // Outside the head's counted fields, or over a field without a curve, the last field is
    // forgotten and a shown window is hidden.
    if (field < 1 || field > count || job_.field(head, field).spectrum.pointCount <= 0) {
        lastHead_ = lastField_ = 0;
        if (!shown_)
            return Action::Keep;
        shown_ = false;
        return Action::Hide;
    }
    // The last field is kept here with shown_ cleared, so the next hover over it after the chart
    // window closes returns Show again.
    if (situation.chartWindowShown) {
        const bool wasShown = shown_;
        shown_ = false;
        return wasShown ? Action::Hide : Action::Keep;
    }
    // The same field already shown returns Keep, so content_ is not rebuilt on each move.
    if (head == lastHead_ && field == lastField_ && shown_)
        return Action::Keep;
    lastHead_ = head;
    lastField_ = field;
    content_ = Describe(job_, head, field);
    shown_ = true;
    return Action::Show;
}

FieldInformation::Action FieldInformation::leavePictures()
{
    // Forgetting the field makes re-entering the same field show the window again.
    lastHead_ = lastField_ = 0;
    if (!shown_)
        return Action::Keep;
    shown_ = false;
    return Action::Hide;
}

} // namespace tintor
