/*
 * Builds a recipe editor on the head link with the scan, its timers and its engine consumers. The
 * window gets the Extra button off, no strip folder and no strip-name lookup. Each open() copies
 * the unit, head count and scan limits into the editor and the scan before showing the window.
 */
#include "RecipeEditorWindow.h"

#include "MeasurementModel.h"
#include "ProgramFolder.h"
#include "ScanConsumers.h"
#include "Settings.h"

#include <QDir>

namespace tintor
{

RecipeEditorWindow::RecipeEditorWindow(Parts parts, QWidget *parent)
    : parts_(parts)
    , papers_(parts.db)
    , heads_(parts.protocol, parts.model)
{
    scan_ = std::make_unique<ReferenceScan>(
        parts_.job, parts_.model.tables, heads_, parts_.clock, parts_.model.modes);
    timers_ = std::make_unique<ScanTimers>(*scan_);
    editor_ = std::make_unique<RecipeEditor>(
        parts_.job, parts_.record, papers_, *scan_, parts_.messages, parts_.console);
    scanConsumers_ = std::make_unique<ScanConsumers>(parts_.model, *scan_);
    RecipeScreenServices services { *editor_, *scan_, parts_.job, parts_.model.tables, parts_.settings,
        parts_.messages, parts_.db, parts_.settings.minlength(), false, QString(), nullptr };
    window_ = std::make_unique<TFrmRecipe>(services, parent);
}

RecipeEditorWindow::~RecipeEditorWindow() = default;

bool RecipeEditorWindow::open(bool openedByBack)
{
    const Settings &s = parts_.settings;
    editor_->config.inchUnit = s.unit() == 1;
    editor_->config.headCount = std::clamp(parts_.model.headCount, 1, 4);
    scan_->settings.headCount = editor_->config.headCount;
    // The fallback arguments are the same as ScanSettings' own defaults: 30000 ms, 2000 ms and 20
    // dE.
    scan_->settings.eScanTime = s.number(QStringLiteral("eScanTime"), 30000);
    scan_->settings.eScantimeout = s.number(QStringLiteral("eScantimeout"), 2000);
    scan_->settings.eMaxColorDelta = s.number(QStringLiteral("eMaxColorDelta"), 20);
    // Only simulationActive is set here; simulationPatches and rawDensity keep whatever values
    // they already had.
    scan_->settings.simulationActive = parts_.model.simulationTableOpen;
    return window_->open(openedByBack);
}

} // namespace tintor
