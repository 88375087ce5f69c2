#include "ConsoleAssembly.h"

#include "HeadService.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"
#include "OperatorDialogs.h"
#include "Settings.h"
#include "TemplateJob.h"
#include "TriggerStripStore.h"

#include <QDateTime>
#include <QTextStream>

namespace tintor
{

MeasurementTableRunRecording::MeasurementTableRunRecording(HeadService &heads, MeasurementModel &model)
    : heads_(heads)
    , recorder_(table_, model)
{
    table_.reportFailure = [](int message, const QString &detail) {
        ReportError(LangMsg(message) + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    };
    table_.showPath
        = [this](const QString &text) { heads_.status().setText(ServiceStatusBar::TablePath, text); };
    table_.showFlushTime
        = [this](const QString &text) { heads_.status().setText(ServiceStatusBar::Flush, text); };
    table_.clearPanes = [this] { heads_.protocol().clearPanes(); };
}

MeasurementTableRunRecording::~MeasurementTableRunRecording()
{
    stopRecording();
}

bool MeasurementTableRunRecording::openTable(const QString &jobCode)
{
    table_.setFolder(Settings().measFolder());
    if (!table_.OpenMeasurementTable(jobCode))
        return false;
    heads_.pipeline().setRecorder(&recorder_);
    return true;
}

void MeasurementTableRunRecording::stopRecording()
{
    heads_.pipeline().setRecorder(nullptr);
    if (table_.isOpen())
        table_.CloseMeasurementTable();
}

ConsoleAssembly::ConsoleAssembly(
    HeadService &heads, MeasurementModel &model, QSqlDatabase db, TFrmMain &screen, QObject *parent)
    : QObject(parent)
    , heads_(heads)
    , model_(model)
    , db_(db)
    , updTimer_(200)
    , startTimer_(HeadArmingSequence::StartInterval)
    , multiTriggerTimer_(HeadArmingSequence::MultiTriggerInterval)
    , record_(db)
    , rows_(record_, CurrentJob())
    , recording_(heads, model)
{
    Settings settings;
    updTimer_.setInterval(settings.updatetimer());
    TriggerStripStore strips(db_);
    strips.LoadStripTables(model_.tables);
    const auto positionOf = [this](int stripNo) {
        for (int s = 1; s <= model_.tables.stripCount(); ++s)
            if (model_.tables.strip(s)->stripNo == stripNo)
                return s;
        return 0;
    };
    record_.stripPosition = positionOf;
    record_.stripNumber = [this](int position) {
        const TStrip *strip = model_.tables.strip(position);
        return strip ? int(strip->stripNo) : 0;
    };

    ConsoleCycle::Outputs outputs;
    outputs.dialogs = &dialogs_;
    outputs.jobRows = &rows_;
    outputs.recording = &recording_;
    // Not present yet: evaluation (readings, measurements), alarms, press, lamp, recipe editor,
    // configuration screen, log screen.
    cycle_ = std::make_unique<ConsoleCycle>(CurrentJob(), model_, heads_.link(), heads_.protocol(),
        heads_.link().clock(), settings_, updTimer_, startTimer_, multiTriggerTimer_, outputs);
    cycle_->create(settings.absolute(), settings.reflection(), settings.mkcount(), settings.vcount());
    cycle_->setIdentification(&heads_.identification().identification());
    connect(cycle_.get(), &ConsoleCycle::shown, this, [this] {
        if (pendingTemplate_.isEmpty())
            return;
        const QString name = pendingTemplate_;
        pendingTemplate_.clear();
        QString error;
        if (!runTemplate(name, error)) {
            QTextStream(stderr) << "Tintor: --run-template " << name << ": " << error << '\n';
            Dialogs().error(error);
        }
    });
    screen.attachConsole(cycle_.get());
}

ConsoleAssembly::~ConsoleAssembly() = default;

void ConsoleAssembly::runTemplateWhenShown(const QString &name)
{
    pendingTemplate_ = name;
}

bool ConsoleAssembly::runTemplate(const QString &name, QString &error)
{
    JobRecipe loaded;
    if (!TemplateJob::Load(db_, record_, name, loaded, error))
        return false;
    JobRecipe &job = CurrentJob();
    job = loaded;
    const QDateTime now = QDateTime::currentDateTime();
    cycle_->acceptJob(TemplateJob::RunName(name, now), NewJobCode());
    return true;
}

} // namespace tintor
