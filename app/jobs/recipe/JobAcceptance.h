#pragma once

#include "JobRecipe.h"
#include "RecipeConsole.h"

#include <QSqlRecord>
#include <QString>
#include <array>
#include <optional>

namespace tintor
{

class JobRecord;

// A stored job taken as the template of the next one ("Set" on the recipe editor, and the scripted
// start of a stored job).
namespace RecipeTemplate
{

// Load job on the row, then Load job extras with its Nr, then every field's measuring mode from
// its solid field. False, with the job unchanged, when Load job refuses the row.
bool Load(JobRecord &record, const QSqlRecord &row, JobRecipe &job);

// Every field's measuring mode: halftone when its solid field is another field, else density.
void DeriveMeasuringModes(JobRecipe &job);

} // namespace RecipeTemplate

// What an accepted job takes over from the editor once every check of "New" has passed.
struct AcceptedJob {
    QString name;
    int tenthMm = 0; // repeat length
    bool cmyk = false;
    QString paper;
    int prealarm = 3;
    int alarm = 5;
    int average = 0; // the paper's averaging; 0 keeps the job's own
    std::array<std::optional<QString>, JobRecipe::MemoCount> memo {}; // the visible memo edits
    bool templateLoaded = false;
    bool openedByBack = false;
    int headCount = 1;
    int labelPoints = 20; // point size of the console's recipe label
};

// Hands the job to the console: repeat length, recipe label, name and new job code, heads stopped,
// ready mode, the panel slots (coloured from a template, else cleared unless opened by Back, with
// the equal strips propagated), the simulation rewound and the measuring modes derived. Returns
// the new job code.
QString AcceptJob(JobRecipe &job, const AcceptedJob &accepted, RecipeConsole &console);

// The accepted job of a template taken as it is stored: its own length, CMYK flag, paper and
// default tolerances under the given name.
AcceptedJob AcceptedTemplate(const JobRecipe &loaded, const QString &name, int headCount);

} // namespace tintor
