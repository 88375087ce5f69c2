#pragma once

#include "HeadClock.h"
#include "HeadLinkScanControl.h"
#include "PaperTable.h"
#include "RecipeEditor.h"
#include "ReferenceScan.h"
#include "ScanTimers.h"
#include "TFrmRecipe.h"

#include <QSqlDatabase>
#include <memory>

namespace tintor
{

class LanguageTexts;

class HeadProtocol;
class JobRecord;
class MeasurementModel;
class ScanConsumers;
class Settings;

// The recipe editor put together for the running program: the scan on the engine's consumer modes
// and real timers, the editor rules and the window. The console's "Start" and "Back" call open().
class RecipeEditorAssembly
{
    // Strip names of the strip file import, looked up in the loaded strip table.
    class LoadedStrips final : public StripFileImport::StripLookup
    {
    public:
        explicit LoadedStrips(const StripTables &tables)
            : tables_(tables)
        {
        }
        int stripNumberOf(const QString &stripName) const override;

    private:
        const StripTables &tables_;
    };

public:
    struct Parts {
        JobRecipe &job;
        JobRecord &record;
        MeasurementModel &model;
        HeadProtocol &protocol;
        HeadClock &clock;
        Settings &settings;
        RecipeMessages &messages;
        RecipeConsole &console;
        QSqlDatabase db;
        const LanguageTexts &texts;
    };

    RecipeEditorAssembly(Parts parts, QWidget *parent = nullptr);
    ~RecipeEditorAssembly();

    // Shows the editor modally; true when "New" handed a job to the console.
    bool open(bool openedByBack);

    RecipeEditor &editor() { return *editor_; }
    ReferenceScan &scan() { return *scan_; }
    HeadLinkScanControl &heads() { return heads_; }
    TFrmRecipe &window() { return *window_; }

private:
    Parts parts_;
    PaperTable papers_;
    HeadLinkScanControl heads_;
    LoadedStrips strips_;
    std::unique_ptr<ReferenceScan> scan_;
    std::unique_ptr<ScanTimers> timers_;
    std::unique_ptr<RecipeEditor> editor_;
    std::unique_ptr<TFrmRecipe> window_;
    // Registered with the engine while the editor lives; goes before the scan it hands readings to.
    std::unique_ptr<ScanConsumers> scanConsumers_;
};

} // namespace tintor
