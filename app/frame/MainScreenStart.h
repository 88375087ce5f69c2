#pragma once

#include "ProgramContext.h"
#include "TableCatalogue.h"

#include <QString>

namespace tintor
{

class ConfigurationAccess;
class SystemCommands;

// The windows the main screen's first show puts in order.
class FirstShowWindows
{
public:
    virtual ~FirstShowWindows() = default;
    // Closes the splash, if it is still up.
    virtual void closeSplash() = 0;
    virtual void bringMainToFront() = 0;
};

// The start-up steps run when the main screen is first shown: reports switch, the
// database-missing sequence, closing the splash, the tool program, and the job-table check.
class MainScreenStart
{
public:
    // databaseConnection: the connection name of the data database, which the start opens after
    // the main screen is made.
    MainScreenStart(const ProgramContext &context, const ConfigurationAccess &configuration,
        FirstShowWindows &windows, SystemCommands &commands,
        const QString &databaseConnection = QStringLiteral("db"));

    // Number of fields the favourite job table must have.
    static constexpr int favJobFieldCount = kFavJobColumnCount;

    void run();

    // The job-table check with a message, for the job list: logs and shows language message 223,
    // a blank and the field count; true when the table has the right number of fields.
    bool checkFavJobWithMessage();

private:
    int favJobFieldCountFound();
    void loginAndConfigure();

    ProgramContext context_;
    const ConfigurationAccess &configuration_;
    FirstShowWindows &windows_;
    SystemCommands &commands_;
    QString databaseConnection_;
};

} // namespace tintor
