#pragma once

#include "FrameDialogs.h"
#include "ProgramContext.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tintor
{

// The start-up steps run when the main screen is first shown: reports switch, the
// database-missing sequence, closing the splash, the tool program, and the job-table check.
class MainScreenStart
{
public:
    MainScreenStart(const ProgramContext &context, const FrameDialogs &dialogs);

    std::function<bool()> login; // modal login; true on success
    std::function<void()> configuration; // modal configuration screen (when it exists)
    std::function<void()> closeSplash;
    std::function<void()> bringMainToFront;
    std::function<void(const QString &program, const QString &folder)> startProgram;
    std::function<QSqlDatabase()> database; // the data database ("db")

    // Number of fields the favourite job table must have.
    static constexpr int favJobFieldCount = 56;

    void run();

    // The job-table check with a message, for the job list: logs and shows language message 223,
    // a blank and the field count; true when the table has the right number of fields.
    bool checkFavJobWithMessage();

private:
    int favJobFieldCountFound();
    ProgramContext context_;
};

} // namespace tintor
