/*
 * Builds the name of a job made from a stored template, and loads that template's newest row of
 * the Job table into a recipe through RecipeTemplate::Load. RunName is string work only, and Load
 * fails with a message in error at its first failing step.
 */
#include "TemplateJob.h"

#include "JobAcceptance.h"
#include "JobColumns.h"
#include "JobRecord.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tintor
{

QString TemplateJob::RunName(const QString &templateName, const QDateTime &when)
{
    QString name = templateName.trimmed();
    // Each character that is not a letter, digit, '_' or '-' becomes '_', spaces included; e.g.
    // "Red Blue" becomes "Red_Blue", then '_' and the timestamp.
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
            c = QLatin1Char('_');
    return name + QLatin1Char('_') + when.toString(QStringLiteral("yyMMdd_HHmmss"));
}

bool TemplateJob::Load(
    QSqlDatabase db, JobRecord &record, const QString &templateName, JobRecipe &job, QString &error)
{
    // A blank or whitespace-only name fails before any query. The same trimmed name is used for
    // the lookup and the messages.
    if (templateName.trimmed().isEmpty()) {
        error = QStringLiteral("no template job named");
        return false;
    }
    QSqlQuery query(db);
    // Several rows can share a name; only the first is read, which the descending order makes the
    // one with the highest Nr.
    query.prepare(QStringLiteral("select * from Job where Job = ? order by Nr desc"));
    query.addBindValue(templateName.trimmed());
    if (!query.exec()) {
        error = QStringLiteral("the job table cannot be read: %1").arg(query.lastError().text());
        return false;
    }
    if (!query.next()) {
        error = QStringLiteral("there is no stored job \"%1\"").arg(templateName.trimmed());
        return false;
    }
    if (!RecipeTemplate::Load(record, query.record(), job)) {
        error = QStringLiteral("the stored job \"%1\" cannot be loaded").arg(templateName.trimmed());
        return false;
    }
    return true;
}

} // namespace tintor
