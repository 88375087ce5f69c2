#pragma once

#include "ConsoleOutputs.h"
#include "RecipeEditor.h"
#include "ProgramContext.h"
#include "Settings.h"

#include <QSqlDatabase>
#include <memory>

namespace tintor
{

class ConsoleCycle;
class HeadClock;
class HeadProtocol;
class JobRecord;
class MeasurementModel;
class RecipeEditorWindow;

// The recipe editor as the console's "Start" and "Back" open it: the window is made on first use,
// gets the heads the operator switched off, and hands an accepted job to the console cycle; the
// editor's refusals go to the information box and the error log.
class ConsoleRecipeLink final : public RecipeEditorOpener, public RecipeConsole, public RecipeMessages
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
    };

    explicit ConsoleRecipeLink(Parts parts);
    ~ConsoleRecipeLink() override;

    void attach(ConsoleCycle *cycle) { cycle_ = cycle; }
    // The editor window, made on first use (the test reaches the editor through it).
    RecipeEditorWindow &editorWindow();

    // RecipeEditorOpener
    void openRecipeEditor(bool fromBack) override;

    // RecipeConsole
    void setRepeatLength(int tenthMm) override;
    void stopAllHeads() override;
    void showRecipeLabel(const QString &text, int points) override;
    void enterReadyMode() override;
    void colourPanelSlots() override { } // the console colours the assigned slots when it takes the job
    void clearPanelSlots() override;
    void enterNormalMode() override { } // done by the console when the editor has closed
    void rewindSimulation() override { } // no simulation table in this program yet
    bool recording() const override;

    // RecipeMessages
    void show(int message) override;
    void log(int message) override;

private:
    Parts parts_;
    Settings settings_ { parts_.context.settings() };
    ConsoleCycle *cycle_ = nullptr;
    std::unique_ptr<RecipeEditorWindow> window_;
};

} // namespace tintor
