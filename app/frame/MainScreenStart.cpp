/*
 * Runs the main screen's first-show start-up: it switches reports off when the settings say so,
 * and handles a missing database by logging, warning, offering login and configuration and ending
 * the program. Otherwise it closes the splash, launches the configured tool program and checks the
 * favourite job table's field count. The login-then-configuration pair and the field count query
 * are shared helpers, and the count also backs the job list's check, which reports a mismatch
 * through the program context.
 */
#include "MainScreenStart.h"

#include "AppTermination.h"
#include "ConfigurationAccess.h"
#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "SystemCommands.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tintor
{

MainScreenStart::MainScreenStart(const ProgramContext &context, const ConfigurationAccess &configuration,
    FirstShowWindows &windows, SystemCommands &commands, const QString &databaseConnection)
    : context_(context)
    , configuration_(configuration)
    , windows_(windows)
    , commands_(commands)
    , databaseConnection_(databaseConnection)
{
}

void MainScreenStart::loginAndConfigure()
{
    // Configuration is shown only after a valid login.
    if (configuration_.showLogin())
        configuration_.showConfiguration();
}

int MainScreenStart::favJobFieldCountFound()
{
    // Returns -1 for no usable connection, 0 for a failed query, otherwise the column count of the
    // FavJob result.
    const QSqlDatabase db = QSqlDatabase::database(databaseConnection_, false);
    if (!db.isValid() || !db.isOpen())
        return -1;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select * from FavJob"));
    if (!query.exec())
        return 0;
    return query.record().count();
}

bool MainScreenStart::checkFavJobWithMessage()
{
    const int count = favJobFieldCountFound();
    if (count == favJobFieldCount)
        return true;
    // A count of -1 is shown as 0.
    const QString text = context_.message(223) + QLatin1Char(' ') + QString::number(count < 0 ? 0 : count);
    context_.reportError(text);
    return false;
}

void MainScreenStart::run()
{
    Settings settings = context_.settings();
    if (settings.noreport())
        context_.flags.reportsDisabled = true;

    if (context_.flags.databaseMissing) {
        context_.logs.writeErrlog(context_.message(222));
        context_.dialogs.error(context_.message(75));
        loginAndConfigure();
        // The next start falls back to the default folders beside the program.
        settings.setNexodata(QString());
        settings.setNexomeas(QString());
        // Termination is requested before the power-off flag is cleared and the splash closed; the
        // return skips the rest of the start-up.
        RequestTermination(context_.flags);
        context_.flags.powerOffAtClose = false;
        windows_.closeSplash();
        return;
    }

    windows_.closeSplash();
    windows_.bringMainToFront();

    if (settings.startprgfile()) {
        const QString program = settings.editField(QStringLiteral("eDirPrg")).trimmed();
        if (!program.isEmpty())
            commands_.startProgram(program, QFileInfo(program).absolutePath()); // failures are ignored
    }

    const int fields = favJobFieldCountFound();
    // A missing connection (-1) skips the check; any other mismatch leads to login, configuration
    // and termination.
    if (fields >= 0 && fields != favJobFieldCount) {
        loginAndConfigure();
        RequestTermination(context_.flags);
    }
}

} // namespace tintor
