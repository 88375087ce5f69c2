/*
 * Wires the recipe editor for the running program: the scan over the head link, its timers, the
 * editor rules, the engine consumers and the window. Construction order matters, because the
 * timers, editor, consumers and window all hold references to the scan made first. Each open()
 * copies the current configuration into the editor and the scan before the window is shown.
 */
#include "RecipeEditorAssembly.h"

#include "JobRecord.h"
#include "MeasurementModel.h"
#include "MemoLabels.h"
#include "ProgramFolder.h"
#include "ScanConsumers.h"
#include "Settings.h"

#include <QDir>

namespace tintor
{

RecipeEditorAssembly::RecipeEditorAssembly(Parts parts, QWidget *parent)
    : parts_(parts)
    , papers_(parts.db)
    , heads_(parts.protocol, parts.model)
    , strips_(parts.model.tables)
{
    scan_ = std::make_unique<ReferenceScan>(
        parts_.job, parts_.model.tables, heads_, parts_.clock, parts_.model.modes);
    timers_ = std::make_unique<ScanTimers>(*scan_);
    editor_ = std::make_unique<RecipeEditor>(
        parts_.job, parts_.record, papers_, *scan_, parts_.messages, parts_.console);
    // From here on the engine may hand readings to the scan in either consumer mode.
    scanConsumers_ = std::make_unique<ScanConsumers>(parts_.model, *scan_);
    // The memo edits and the "Extra" button are laid out once, as the configuration has them.
    const MemoLabels memos = MemoLabels::load();
    // Memo visibility is set once here; open() passes the same array to the record each time but
    // does not load the labels again.
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        editor_->config.memoVisible[size_t(m)] = memos.shown[size_t(m)];
    RecipeScreenServices services { *editor_, *scan_, parts_.job, parts_.model.tables, parts_.settings,
        parts_.messages, parts_.db, parts_.settings.minlength(), parts_.settings.showextra(),
        parts_.settings.stripFolder(), &strips_ };
    services.memoCaptions = memos.caption;
    services.texts = &parts_.texts;
    window_ = std::make_unique<TFrmRecipe>(services, parent);
}

RecipeEditorAssembly::~RecipeEditorAssembly() = default;

int RecipeEditorAssembly::LoadedStrips::stripNumberOf(const QString &stripName) const
{
    // Searches table positions 1..stripCount in order, skipping null entries, and returns the
    // first exact name match's strip number. It returns 0 when nothing matches or the table is
    // empty.
    for (int p = 1; p <= tables_.stripCount(); ++p)
        if (const TStrip *strip = tables_.strip(p); strip && strip->stripName == stripName)
            return strip->stripNo;
    return 0;
}

bool RecipeEditorAssembly::open(bool openedByBack)
{
    const Settings &s = parts_.settings;
    editor_->config.inchUnit = s.unit() == 1;
    editor_->config.touchScreen = s.touchscreen();
    editor_->config.favouritesMode = s.jobselection() == 1;
    parts_.record.favouritesMode = editor_->config.favouritesMode;
    parts_.record.memoVisible = editor_->config.memoVisible;
    // The head count is clamped to 1..4, so a model count of 0 gives 1 and 6 gives 4; the scan
    // gets the same value.
    editor_->config.headCount = std::clamp(parts_.model.headCount, 1, 4);
    scan_->settings.headCount = editor_->config.headCount;
    // The scan fields as the configuration keeps them, under the edit-field key.
    scan_->settings.eScanTime = s.editFieldNumber(QStringLiteral("eScanTime"));
    scan_->settings.eScantimeout = s.editFieldNumber(QStringLiteral("eScantimeout"));
    // A value of 0 here switches equal-strip detection off.
    scan_->settings.eMaxColorDelta = s.editFieldNumber(QStringLiteral("eMaxColorDelta"));
    scan_->settings.simulationActive = parts_.model.simulationActive;
    scan_->settings.simulationPatches = parts_.model.simulationPatches;
    // The configured density reference, as the console arms the heads with it.
    scan_->settings.rawDensity = s.absolute() == 1;
    return window_->open(openedByBack);
}

} // namespace tintor
