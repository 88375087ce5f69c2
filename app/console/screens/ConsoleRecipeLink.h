#pragma once

#include "ConsoleOutputs.h"
#include "FrameDialogs.h"
#include "ProgramContext.h"
#include "RecipeEditor.h"
#include "ReferenceMeasuring.h"
#include "ReferenceReadingStore.h"
#include "Settings.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>

namespace tintor
{

class ConsoleCycle;
class HeadClock;
class HeadProtocol;
class JobRecord;
class MeasurementEvaluation;
class MeasurementModel;
class RecipeDialogs;
class RecipeEditorAssembly;
class SimulationReplay;

// The recipe editor as the console's "Start" and "Back" open it: the window is made on first use,
// gets the heads the operator switched off, and hands an accepted job to the console cycle; the
// editor's refusals go to the information box and the error log. During a scan the readings are
// stored through the evaluation's reference operations, which count them back through the editor's
// reference measuring; the logo opens the configuration screen after a login.
class ConsoleRecipeLink final : public RecipeEditorOpener,
                                public RecipeConsole,
                                public RecipeMessages,
                                public ReferenceMeasuring,
                                public ReferenceReadingStore,
                                public RecipeConfigurationOpener,
                                public FieldEditorOpener
{
public:
    struct Parts {
        JobRecipe &job;
        JobRecord &record;
        MeasurementModel &model;
        HeadProtocol &protocol;
        HeadClock &clock;
        QSqlDatabase db;
        ProgramContext context;
        const FrameDialogs &frameDialogs; // the login and the configuration screen
    };

    explicit ConsoleRecipeLink(Parts parts);
    ~ConsoleRecipeLink() override;

    void attach(ConsoleCycle *cycle) { cycle_ = cycle; }
    // The evaluation whose reference operations store the scan's readings (null: the scan stores
    // them itself).
    void attachEvaluation(MeasurementEvaluation *evaluation);
    // The console's configuration screen opener behind the logo (null: the program's login and
    // configuration screen are shown directly).
    void attachConfiguration(ConfigurationOpener *configuration);
    // The console's replay of a recorded table, which an accepted job rewinds (null: none).
    void attachSimulation(SimulationReplay *simulation) { simulation_ = simulation; }
    // The recipe editor and its window, made on first use (the test reaches the editor through it).
    RecipeEditorAssembly &recipeEditor();
    bool windowMade() const { return window_ != nullptr; }
    // The log screen's settings grid, which the colour settings' changes go to (unset: nowhere).
    std::function<void(const QString &)> settingsLog;
    // The job list, the strip settings and the colour settings the editor opens (made with it).
    RecipeDialogs &dialogs();

    // RecipeEditorOpener
    void openRecipeEditor(bool fromBack) override;

    // RecipeConsole
    void setRepeatLength(int tenthMm) override;
    void stopAllHeads() override;
    void showRecipeLabel(const QString &text, int points) override;
    void enterReadyMode() override;
    void colourPanelSlots() override;
    void clearPanelSlots() override;
    void enterNormalMode() override;
    void rewindSimulation() override;
    bool recording() const override;

    // RecipeMessages
    void show(int message) override;
    void showText(const QString &text) override;
    void showInformation(const QString &text) override;
    void log(int message) override;

    // ReferenceMeasuring: the editor's scan, while the editor exists.
    bool everyPatchHasSeveralReadings() const override;
    void finishReferenceMeasuring() override;
    void countReferenceReading(int head, int field) override;
    void redrawReferenceMarks(int head) override;

    // ReferenceReadingStore
    void storeReferenceReading(const PatchReading &reading) override;

    // FieldEditorOpener: the colour settings of a field, for the console's stripe view (the editor's
    // dialogs are made on first use).
    void openFieldEditor(int head, int field) override;
    bool fieldEditorShown() const override;
    bool waitingForSolidField() const override;

    // RecipeConfigurationOpener: login and the configuration screen, then the strip tables again.
    void openConfigurationAfterLogin() override;
    // The strip and trigger tables into the engine's copies (the editor's showing, after the
    // configuration).
    void reloadStripTables();

private:
    Parts parts_;
    Settings settings_ { parts_.context.settings() };
    ConsoleCycle *cycle_ = nullptr;
    MeasurementEvaluation *evaluation_ = nullptr;
    ConfigurationOpener *configuration_ = nullptr;
    SimulationReplay *simulation_ = nullptr;
    std::unique_ptr<RecipeEditorAssembly> window_;
    std::unique_ptr<RecipeDialogs> dialogs_;
    void wireWindow();
};

} // namespace tintor
