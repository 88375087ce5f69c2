#include "ConsoleAssembly.h"

#include "AlarmSettings.h"
#include "ErrorTable.h"
#include "EvaluationSettings.h"
#include "HeadService.h"
#include "LampDriver.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"
#include "OperatorDialogs.h"
#include "PressSender.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "TemplateJob.h"
#include "TriggerStripStore.h"

#include <QDateTime>
#include <QTextStream>

namespace tintor
{

MeasurementTableRunRecording::MeasurementTableRunRecording(
    const ProgramContext &context, HeadService &heads, MeasurementModel &model)
    : context_(context)
    , heads_(heads)
    , table_(context)
    , recorder_(table_, model)
{
    table_.reportFailure = [context](int message, const QString &detail) {
        context.reportError(
            context.message(message) + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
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
    table_.setFolder(context_.settings().measFolder());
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

void ConsoleConfigLink::applyUpdateInterval(int milliseconds)
{
    console_.updateTimer().setInterval(milliseconds);
}

void ConsoleConfigLink::rebuildPanelLayout()
{
    console_.screen().LayoutPanels();
    console_.cycle().notifyChanged();
}

void ConsoleConfigLink::endJobAndResetConsole()
{
    ConsoleCycle &cycle = console_.cycle();
    if (cycle.state().jobRunning)
        cycle.StopJob();
    else
        cycle.ResetConsole();
    console_.cycle().notifyChanged();
}

bool ConsoleConfigLink::jobLoaded() const
{
    return console_.cycle().state().jobLoaded();
}

void ConsoleConfigLink::showPressConnected(bool connected)
{
    console_.screen().showPressLink(connected);
}

void ConsoleConfigLink::setErrorTexts(const QList<ConsoleErrorText> &)
{
    console_.loadErrorTexts();
}

ConsoleAssembly::ConsoleAssembly(const ProgramContext &context, HeadService &heads, MeasurementModel &model,
    QSqlDatabase db, TFrmMain &screen, ConsoleSurroundings surroundings, QObject *parent)
    : QObject(parent)
    , context_(context)
    , heads_(heads)
    , model_(model)
    , db_(db)
    , screen_(screen)
    , surroundings_(surroundings)
    , settings_(context.settingsStore)
    , updTimer_(200)
    , startTimer_(HeadArmingSequence::StartInterval)
    , multiTriggerTimer_(HeadArmingSequence::MultiTriggerInterval)
    , dialogs_(context, screen.frameDialogs())
    , record_(context, db)
    , rows_(record_, job_)
    , recording_(context, heads, model)
    , readingLink_(model, heads.link().clock())
    , lampEvents_(surroundings.lamp)
    , consoleLamp_(lampEvents_)
    , alarmLamp_(lampEvents_)
    // No log screen yet: the alarms write no log rows.
    , alarms_(readingClock_, readingLink_, alarmLamp_, nullptr, readingLink_, context.texts)
    , alarmLink_(alarms_)
    , pressLink_(surroundings.press)
    , completion_(recording_.table())
    // Not present yet: log screen, charts, stripe view, the recipe editor's reference measuring.
    , evaluation_(EvaluationPeers { job_, alarms_, readingLink_, readingLink_, nullptr, nullptr, nullptr,
          pressLink_, completion_, nullptr, model, readingClock_, context.texts })
    , evaluationLink_(evaluation_)
    , configLink_(*this)
    , recipeLink_(ConsoleRecipeLink::Parts {
          job_, record_, model, heads.protocol(), heads.link().clock(), db, context })
{
    Settings settings = context_.settings();
    updTimer_.setInterval(settings.updatetimer());
    TriggerStripStore strips(context_, db_);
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

    if (surroundings_.data) {
        QString error;
        if (!ErrorTable::ensure(*surroundings_.data, settings.language(), &error))
            QTextStream(stderr) << "Tintor: error table: " << error << '\n';
    }
    loadErrorTexts();
    applySettings();

    ConsoleCycle::Outputs outputs;
    outputs.dialogs = &dialogs_;
    outputs.jobRows = &rows_;
    outputs.recording = &recording_;
    outputs.readings = &evaluationLink_;
    outputs.measurements = &evaluationLink_;
    outputs.alarms = &alarmLink_;
    outputs.press = &pressLink_;
    outputs.lamp = &consoleLamp_;
    outputs.recipeEditor = &recipeLink_;
    // Not present yet: configuration opener, log screen.
    cycle_ = std::make_unique<ConsoleCycle>(job_, model_, heads_.link(), heads_.protocol(),
        heads_.link().clock(), settings_, context_.texts, updTimer_, startTimer_, multiTriggerTimer_, outputs);
    readingLink_.attach(cycle_.get());
    recipeLink_.attach(cycle_.get());
    model_.consumers.AddReplayReading
        = [this](const PatchReading &reading, int repeatCounter) { evaluation_.AddReplayReading(reading, repeatCounter); };
    cycle_->create(settings.absolute(), settings.reflection(), settings.mkcount(), settings.vcount());
    cycle_->setIdentification(&heads_.identification().identification());
    connect(cycle_.get(), &ConsoleCycle::runPrepared, this, [this] { evaluation_.prepareRun(); });
    connect(cycle_.get(), &ConsoleCycle::exiting, this, [this] { consoleLamp_.programExit(); });
    connect(cycle_.get(), &ConsoleCycle::shown, this, [this] {
        if (pendingTemplate_.isEmpty())
            return;
        const QString name = pendingTemplate_;
        pendingTemplate_.clear();
        QString error;
        if (!runTemplate(name, error)) {
            QTextStream(stderr) << "Tintor: --run-template " << name << ": " << error << '\n';
            context_.dialogs.error(error);
        }
    });
    // The status light and the status line follow the alarms.
    connect(&alarms_, &AlarmRegistry::statusChanged, this, [this](const QString &text, const QColor &colour) {
        cycle_->display().statusLightText = text;
        cycle_->display().statusLightColour = colour;
        cycle_->notifyChanged();
    });
    connect(&alarms_, &AlarmRegistry::statusLineChanged, this, [this](const QString &text, const QColor &colour) {
        cycle_->display().statusText = text;
        cycle_->display().statusColour = colour;
        cycle_->notifyChanged();
    });
    screen.attachConsole(cycle_.get());
    screen.attachAlarmList(alarms_.alarmList());
    // The press link pictures and its error text, the lamp's lights.
    PressSender &press = surroundings_.press;
    connect(&press, &PressSender::linkStateChanged, &screen, &TFrmMain::showPressLink);
    connect(&press, &PressSender::errorTextChanged, &screen, &TFrmMain::showPressError);
    screen.showPressLink(press.connectedShown());
    screen.showPressError(press.errorText());
    connect(&surroundings_.lamp, &LampDriver::lightsChanged, &screen, &TFrmMain::showLampLights);
    screen.showLampLights(surroundings_.lamp.lightsText());
}

ConsoleAssembly::~ConsoleAssembly()
{
    model_.consumers.AddReplayReading = nullptr;
}

void ConsoleAssembly::applySettings()
{
    Settings settings = context_.settings();
    alarms_.setSettings(AlarmSettings::fromSettings(settings));
    evaluation_.setSettings(EvaluationSettings::fromSettings(settings));
    surroundings_.press.setOptions(pressOptionsFrom(settings));
    model_.pressConnected = settings.system();
    model_.densitiesOnly = settings.densonly();
    updTimer_.setInterval(settings.updatetimer());
}

void ConsoleAssembly::loadErrorTexts()
{
    if (!surroundings_.data)
        return;
    QString error;
    const QList<ErrorTableRow> rows = ErrorTable::load(QStringLiteral("db"), &error);
    if (rows.isEmpty() && !error.isEmpty())
        QTextStream(stderr) << "Tintor: error table: " << error << '\n';
    alarms_.loadEntries(rows);
}

void ConsoleAssembly::runTemplateWhenShown(const QString &name)
{
    pendingTemplate_ = name;
}

bool ConsoleAssembly::runTemplate(const QString &name, QString &error)
{
    JobRecipe loaded;
    if (!TemplateJob::Load(db_, record_, name, loaded, error))
        return false;
    JobRecipe &job = job_;
    job = loaded;
    const QDateTime now = QDateTime::currentDateTime();
    cycle_->acceptJob(TemplateJob::RunName(name, now), NewJobCode());
    return true;
}

} // namespace tintor
