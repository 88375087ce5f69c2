/*
 * Turns a stored job, or what the editor accepted, into the current job recipe.
 * RecipeTemplate::Load fills a copy of the recipe from a database row and commits it only when
 * loading succeeds, then derives the measuring modes. AcceptJob copies an AcceptedJob into the
 * recipe and drives the console in a fixed order: stop, ready mode, panel slots, then simulation
 * rewind. AcceptedTemplate builds such an AcceptedJob from a loaded template.
 */
#include "JobAcceptance.h"

#include "JobRecord.h"
#include "StripFields.h"

#include <QVariant>

namespace tintor
{

bool RecipeTemplate::Load(JobRecord &record, const QSqlRecord &row, JobRecipe &job)
{
    // Working on a copy keeps the caller's job untouched when LoadJob refuses the row.
    JobRecipe loaded = job;
    if (!record.LoadJob(row, loaded))
        return false;
    record.LoadJobExtras(row.value(QStringLiteral("Nr")).toInt(), loaded);
    DeriveMeasuringModes(loaded);
    job = loaded;
    return true;
}

void RecipeTemplate::DeriveMeasuringModes(JobRecipe &job)
{
    for (JobRecipe::Head &head : job.heads)
        for (int k = 1; k <= PatchSlots; ++k) {
            JobRecipe::Field &f = head.fields[size_t(k - 1)];
            // Mode 1 only when the solid field names another slot. For example, slot 3 with
            // solidField 1 gives 1, while solidField 3 or 0 gives 0.
            f.mode = f.solidField != 0 && f.solidField != k ? 1 : 0;
        }
}

QString AcceptJob(JobRecipe &job, const AcceptedJob &accepted, RecipeConsole &console)
{
    console.setRepeatLength(accepted.tenthMm);
    job.paperLength = accepted.tenthMm;
    console.showRecipeLabel(accepted.name, accepted.labelPoints);
    job.name = accepted.name;
    job.code = NewJobCode();
    job.cmyk = accepted.cmyk;
    job.paper = accepted.paper;
    job.prealarmStd = accepted.prealarm;
    job.alarmStd = accepted.alarm;
    // An average of 0, which AcceptedTemplate leaves, keeps the job's own averaging. Memos without
    // a value keep the job's own text.
    if (accepted.average > 0)
        job.averaging = accepted.average;
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        if (accepted.memo[size_t(m)])
            job.memo[m] = *accepted.memo[size_t(m)];
    console.stopAllHeads();
    console.enterReadyMode();
    if (accepted.templateLoaded) {
        console.colourPanelSlots();
    } else {
        // Without a template, slots beyond the head's field count get colour -1.
        for (JobRecipe::Head &head : job.heads)
            for (int k = head.fieldCount + 1; k <= PatchSlots; ++k)
                head.fields[size_t(k - 1)].colour = -1;
        if (!accepted.openedByBack)
            console.clearPanelSlots();
        StripFields::PropagateEqualStrips(job, accepted.headCount, 0, console.recording());
    }
    console.rewindSimulation();
    RecipeTemplate::DeriveMeasuringModes(job);
    return job.code;
}

AcceptedJob AcceptedTemplate(const JobRecipe &loaded, const QString &name, int headCount)
{
    AcceptedJob a;
    a.name = name;
    a.tenthMm = loaded.paperLength;
    a.cmyk = loaded.cmyk;
    a.paper = loaded.paper;
    a.prealarm = loaded.prealarmStd;
    a.alarm = loaded.alarmStd;
    a.templateLoaded = true;
    a.headCount = headCount;
    return a;
}

} // namespace tintor
