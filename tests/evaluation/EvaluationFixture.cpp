/*
 * Builds the evaluation test rig and its helpers. The rig constructor wires a real AlarmRegistry
 * and MeasurementEvaluation to the recording doubles declared in the header, then loads five alarm
 * entries, four heads with 64 fields each, and the console messages. placeField writes a field's
 * reference, tolerances and filter into the job, puts the field on a panel unit, and rebuilds the
 * evaluation's field colour map. reading makes a flat curve whose point 3 carries the wanted
 * density, with the standard wavelength axis.
 */
#include "EvaluationFixture.h"

namespace tintor::test
{

void fillMessages(LanguageTexts &texts)
{
    texts.setMessage(1, QStringLiteral("Head"));
    texts.setMessage(2, QStringLiteral("Unit"));
    texts.setMessage(3, QStringLiteral("Head"));
    texts.setMessage(4, QStringLiteral("Deviation"));
    texts.setMessage(6, QStringLiteral("ERROR"));
    texts.setMessage(7, QStringLiteral("ALARM"));
    texts.setMessage(95, QStringLiteral("No data: "));
    texts.setMessage(121, QStringLiteral("Web running again: measurement continues"));
}

SpectralCurve flatCurve(double value)
{
    SpectralCurve c;
    c.fill(value);
    return c;
}

SpectralAxis standardAxis()
{
    SpectralAxis a;
    // Wavelengths rise from 400 in steps of 10, so index 3 is 430 and index 14 is 540.
    for (int i = 0; i < SpectralPoints; ++i)
        a[static_cast<size_t>(i)] = 400 + 10 * i;
    return a;
}

namespace
{
EvaluationPeers peersOf(
    EvaluationRig &rig, ReadingRecordCompletion &completion, AlarmRegistry &alarms, bool stripeView)
{
    // With stripeView false the evaluation gets a null stripe view; the completion passed in
    // replaces the rig's own recorder.
    return EvaluationPeers { rig.job, alarms, rig.panels, rig.run, &rig.log, &rig.charts,
        stripeView ? &rig.stripes : nullptr, rig.press, completion, &rig.scan, rig.model, rig.clock,
        rig.texts };
}
} // namespace

EvaluationRig::EvaluationRig(ReadingRecordCompletion *completion, bool stripeView)
    : alarms(clock, run, lamp, &log, panels, texts)
    , evaluation(peersOf(*this, completion ? *completion : completions, alarms, stripeView))
{
    fillMessages(texts);
    AlarmSettings a;
    a.colourUnits = 8;
    a.headCount = 4;
    a.lampOn = true;
    a.lampSound = true;
    alarms.setSettings(a);
    // Entries 3 and 4 are the pre-alarm and alarm rows that tests look for in the alarm list.
    alarms.loadEntries({ { 1, QStringLiteral("System error"), QStringLiteral("Alarm") },
        { 2, QStringLiteral("Head lost"), QStringLiteral("Alarm") },
        { 3, QStringLiteral("Pre-alarm"), QStringLiteral("Warning") },
        { 4, QStringLiteral("Alarm"), QStringLiteral("Alarm") },
        { 5, QStringLiteral("Panel state"), QStringLiteral("Information") } });
    EvaluationSettings e;
    e.headCount = 4;
    evaluation.setSettings(e);
    job.clearHeads(5, 10);
    // Each head gets 64 fields, so field 65 lies outside.
    for (int h = 1; h <= 4; ++h)
        job.head(h).fieldCount = 64;
    model.headCount = 4;
}

void EvaluationRig::placeField(
    int head, int field, int unit, int reference, int prealarm, int alarm, int filter)
{
    JobRecipe::Field &f = job.field(head, field);
    f.reference = reference;
    f.prealarm = static_cast<uint8_t>(prealarm);
    f.alarm = static_cast<uint8_t>(alarm);
    f.filter = static_cast<uint8_t>(filter);
    // A unit below 1 leaves the panel slots untouched, so the field is evaluated without appearing
    // on a panel.
    if (unit >= 1)
        job.head(head).panelSlots[static_cast<size_t>(unit - 1)] = static_cast<uint8_t>(field);
    // The colour map is rebuilt after every change, so a field placed later is seen by the next
    // reading.
    evaluation.BuildFieldColourMap();
}

PatchReading EvaluationRig::reading(int head, int field, double density, int counter) const
{
    PatchReading r;
    r.head = head;
    r.patch = field;
    r.curve = flatCurve(50);
    // The density is scaled by 10 onto point 3: density 1.5 puts 15 there, while every other point
    // stays 50.
    r.curve[3] = density * 10;
    r.axis = standardAxis();
    r.displayColour = 0x102030;
    r.repeatCounter = counter;
    return r;
}

} // namespace tintor::test
