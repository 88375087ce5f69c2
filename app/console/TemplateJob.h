#pragma once

#include "JobRecipe.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace tintor
{

class JobRecord;

// A stored job taken as the template of a new one, as the recipe editor's "Set" then "New" do:
// the job is loaded, then named after the template, the date and the time.
namespace TemplateJob
{

// "NAME_yymmdd_hhmmss", keeping only the characters the job field accepts (letters, digits,
// '_' and '-'; others become '_').
QString RunName(const QString &templateName, const QDateTime &when);

// Loads the newest job stored under that name into the recipe as the recipe editor's "Set" does
// (Load job, Load job extras, measuring modes); false with a reason when there is no such job or it
// cannot be loaded.
bool Load(QSqlDatabase db, JobRecord &record, const QString &templateName, JobRecipe &job, QString &error);

} // namespace TemplateJob

} // namespace tintor
