#include "ConsoleRecipeLink.h"

#include "ColourSettings.h"
#include "ConsoleCycle.h"
#include "ExportFiles.h"
#include "HeadProtocol.h"
#include "LanguageTexts.h"
#include "MeasurementEvaluation.h"
#include "MeasurementModel.h"
#include "OperatorDialogs.h"
#include "ProgramLogs.h"
#include "RecipeDialogs.h"
#include "RecipeEditorAssembly.h"
#include "SimulationReplay.h"
#include "TFrmPass.h"
#include "TfrmKeyboard.h"
#include "TriggerStripStore.h"

#include <algorithm>

namespace tintor
{

ConsoleRecipeLink::ConsoleRecipeLink(Parts parts)
    : parts_(parts)
{
}

ConsoleRecipeLink::~ConsoleRecipeLink()
{
    // The dialogs' windows are children of the editor's window: they go first.
    dialogs_.reset();
    window_.reset();
}

RecipeEditorAssembly &ConsoleRecipeLink::recipeEditor()
{
    if (!window_) {
        window_ = std::make_unique<RecipeEditorAssembly>(
            RecipeEditorAssembly::Parts { parts_.job, parts_.record, parts_.model, parts_.protocol,
                parts_.clock, settings_, *this, *this, parts_.db, parts_.context.texts });
        const ProgramContext &context = parts_.context;
        // "View" opens the report the end of the job exported into the measurement folder.
        const auto named = [context](const QString &name, const QString &code) {
            return JobExportPaths(context.settings().measFolder(), name, code).pdfFile;
        };
        const auto byCode = [context](const QString &, const QString &code) {
            return JobExportPaths(context.settings().measFolder(), QString(), code).pdfFolder
                + QLatin1Char('/') + SafeFileNamePart(code) + QStringLiteral(".pdf");
        };
        dialogs_ = std::make_unique<RecipeDialogs>(RecipeDialogs::Parts { parts_.job, parts_.model.tables,
            window_->scan(), parts_.record, parts_.db, settings_, context.dialogs, context.texts,
            [context](int message, const QString &detail) { context.reportFailure(message, detail); }, named,
            byCode, [this] { return recording(); },
            [this](const QString &line) {
                if (settingsLog)
                    settingsLog(line);
            },
            std::clamp(parts_.model.headCount, 1, HeadPositions), nullptr, &window_->window(),
            [this](QWidget *field) {
                // Touch screens: the filter field pressed gets the on-screen keyboard.
                if (settings_.touchscreen() && parts_.frameDialogs.keyboard)
                    parts_.frameDialogs.keyboard->showFor(field);
            } });
        wireWindow();
    }
    return *window_;
}

void ConsoleRecipeLink::wireWindow()
{
    if (!window_)
        return;
    window_->scan().referenceStore = evaluation_ ? this : nullptr;
    window_->editor().openers.configuration = this;
    if (dialogs_)
        dialogs_->fill(window_->editor().openers);
}

void ConsoleRecipeLink::openFieldEditor(int head, int field)
{
    dialogs().openFieldEditor(head, field);
}

bool ConsoleRecipeLink::fieldEditorShown() const
{
    return dialogs_ && dialogs_->fieldEditorShown();
}

bool ConsoleRecipeLink::waitingForSolidField() const
{
    return dialogs_ && dialogs_->waitingForSolidField();
}

RecipeDialogs &ConsoleRecipeLink::dialogs()
{
    recipeEditor();
    return *dialogs_;
}

void ConsoleRecipeLink::attachEvaluation(MeasurementEvaluation *evaluation)
{
    evaluation_ = evaluation;
    wireWindow();
}

void ConsoleRecipeLink::attachConfiguration(ConfigurationOpener *configuration)
{
    configuration_ = configuration;
    wireWindow();
}

bool ConsoleRecipeLink::everyPatchHasSeveralReadings() const
{
    return window_ && window_->scan().everyPatchHasSeveralReadings();
}

void ConsoleRecipeLink::finishReferenceMeasuring()
{
    if (window_)
        window_->scan().finishReferenceMeasuring();
}

void ConsoleRecipeLink::countReferenceReading(int head, int field)
{
    if (window_)
        window_->scan().countReferenceReading(head, field);
}

void ConsoleRecipeLink::redrawReferenceMarks(int head)
{
    if (window_)
        window_->scan().redrawReferenceMarks(head);
}

void ConsoleRecipeLink::storeReferenceReading(const PatchReading &reading)
{
    if (!evaluation_)
        return;
    const int h = reading.head;
    const int f = reading.patch;
    // The filter code is decided as for a production reading (stored at once for a CMYK job).
    evaluation_->DetectFilter(h, f, reading.curve, reading.axis);
    // The colour, counted through the reference measuring; the current spectrum becomes the
    // field's spectral reference.
    evaluation_->RegisterFieldColour(h, f, reading.displayColour & 0xFFFFFFu);
    evaluation_->UpdateSpectralDeviation(f, h, reading.curve, reading.axis);
    evaluation_->StoreReferenceSpectrum(f, h);
}

void ConsoleRecipeLink::openConfigurationAfterLogin()
{
    if (configuration_)
        configuration_->openAfterLogin();
    else if (!parts_.frameDialogs.showLogin() || !parts_.frameDialogs.showConfiguration())
        return;
    // The configuration may have changed the strip and trigger tables.
    reloadStripTables();
}

// The strip and trigger tables as the service window stored them last.
void ConsoleRecipeLink::reloadStripTables()
{
    TriggerStripStore strips(parts_.db);
    const ProgramContext &context = parts_.context;
    QObject::connect(&strips, &TriggerStripStore::failureReported, &strips,
        [&context](int message, const QString &detail) { context.reportFailure(message, detail); });
    strips.LoadStripTables(parts_.model.tables);
}

void ConsoleRecipeLink::openRecipeEditor(bool fromBack)
{
    if (!cycle_)
        return;
    // A fresh showing of the editor works from the tables as they are now.
    if (!fromBack)
        reloadStripTables();
    RecipeEditorAssembly &window = recipeEditor();
    const ConsoleRunState &state = cycle_->state();
    for (int h = 0; h < HeadPositions; ++h)
        window.heads().consoleDisabled[size_t(h)] = state.headDisabled[size_t(h)];
    // In the editor a field's patch type and solid field can be chosen; an accepted job keeps them.
    dialogs_->colourSettings().SetPatchTypeLocked(false);
    if (window.open(fromBack)) {
        dialogs_->colourSettings().SetPatchTypeLocked(true);
        cycle_->acceptJob(parts_.job.name, parts_.job.code);
    } else
        cycle_->editorClosedWithoutJob();
    cycle_->notifyChanged();
}

void ConsoleRecipeLink::setRepeatLength(int tenthMm)
{
    parts_.model.counters.repeatLength = tenthMm;
}

void ConsoleRecipeLink::stopAllHeads()
{
    for (int h = 1; h <= std::clamp(parts_.model.headCount, 1, HeadPositions); ++h)
        parts_.protocol.SendStop(h);
}

void ConsoleRecipeLink::showRecipeLabel(const QString &text, int)
{
    if (cycle_)
        cycle_->display().recipe = text;
}

void ConsoleRecipeLink::enterReadyMode()
{
    // The ready mode itself follows when the editor has closed (ConsoleCycle::acceptJob).
}

void ConsoleRecipeLink::colourPanelSlots()
{
    if (cycle_)
        cycle_->colourAssignedPanels();
}

void ConsoleRecipeLink::enterNormalMode()
{
    // Closing the editor gives up the job that stood ready: the idle console in its normal mode.
    if (cycle_)
        cycle_->editorClosedWithoutJob();
}

void ConsoleRecipeLink::rewindSimulation()
{
    if (simulation_)
        simulation_->rewind();
}

void ConsoleRecipeLink::clearPanelSlots()
{
    for (JobRecipe::Head &head : parts_.job.heads)
        head.panelSlots.fill(0);
}

bool ConsoleRecipeLink::recording() const
{
    return cycle_ && cycle_->state().recording;
}

void ConsoleRecipeLink::show(int message)
{
    parts_.context.dialogs.information(parts_.context.message(message));
}

void ConsoleRecipeLink::showText(const QString &text)
{
    parts_.context.dialogs.error(text);
}

void ConsoleRecipeLink::showInformation(const QString &text)
{
    parts_.context.dialogs.information(text);
}

void ConsoleRecipeLink::log(int message)
{
    parts_.context.logs.writeErrlog(parts_.context.message(message));
}

} // namespace tintor
