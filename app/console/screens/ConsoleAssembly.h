#pragma once

#include "ConsoleCycle.h"
#include "ConsoleSettings.h"
#include "ConsoleTimer.h"
#include "JobRecord.h"
#include "JobRecordRows.h"
#include "MeasurementTable.h"
#include "MeasurementTableRecorder.h"
#include "TFrmMain.h"

#include <QSqlDatabase>
#include <memory>

namespace tintor
{

class HeadService;
class MeasurementModel;

// The running job's measurement table in the measurements folder, fed by the production pipeline.
class MeasurementTableRunRecording final : public RunRecording
{
public:
    MeasurementTableRunRecording(HeadService &heads, MeasurementModel &model);
    ~MeasurementTableRunRecording() override;
    bool openTable(const QString &jobCode) override;
    void stopRecording() override;

private:
    HeadService &heads_;
    MeasurementTable table_;
    MeasurementTableRecorder recorder_;
};

// The operator console put together for the program: the console cycle on the head service and
// the current job, its timers, the job rows, the strip tables, and the screen that shows it.
class ConsoleAssembly : public QObject
{
    Q_OBJECT
public:
    ConsoleAssembly(HeadService &heads, MeasurementModel &model, QSqlDatabase db, TFrmMain &screen,
        QObject *parent = nullptr);
    ~ConsoleAssembly() override;

    ConsoleCycle &cycle() { return *cycle_; }
    // "--run-template NAME": once the console is shown, the stored job NAME is taken as the
    // template of a new job and the console waits ready for "Run".
    void runTemplateWhenShown(const QString &name);
    // Loads the template now; false with a reason (the console stays idle).
    bool runTemplate(const QString &name, QString &error);

private:
    HeadService &heads_;
    MeasurementModel &model_;
    QSqlDatabase db_;
    StoredConsoleSettings settings_;
    QtConsoleTimer updTimer_;
    QtConsoleTimer startTimer_;
    QtConsoleTimer multiTriggerTimer_;
    ScreenConsoleDialogs dialogs_;
    JobRecord record_;
    JobRecordRows rows_;
    MeasurementTableRunRecording recording_;
    std::unique_ptr<ConsoleCycle> cycle_;
    QString pendingTemplate_;
};

} // namespace tintor
