#pragma once

#include <QString>

namespace tintor
{

// Language messages of the recipe editor: shown in the information box or written to the log.
class RecipeMessages
{
public:
    virtual ~RecipeMessages() = default;
    virtual void show(int message) = 0;
    // A message of its own (a refused input that no language message covers), error style.
    virtual void showText(const QString &text) = 0;
    // A message of its own that reports what was done, information style.
    virtual void showInformation(const QString &text) = 0;
    virtual void log(int message) = 0;
    virtual bool showing() const { return false; } // the information box is already up
};

// What accepting a job or closing the editor does to the operator console.
class RecipeConsole
{
public:
    virtual ~RecipeConsole() = default;
    virtual void setRepeatLength(int tenthMm) = 0;
    virtual void stopAllHeads() = 0;
    // The job name on the console's recipe label, at the given point size; empty clears it.
    virtual void showRecipeLabel(const QString &text, int points) = 0;
    // New: ready mode, stripe view reset, alarm and log grids emptied, event 122 added.
    virtual void enterReadyMode() = 0;
    // New with a template: colour every panel slot that has a field from that field's colour.
    virtual void colourPanelSlots() = 0;
    virtual void clearPanelSlots() = 0;
    // Close without a job: normal mode, refreshed.
    virtual void enterNormalMode() = 0;
    // New: the replay of a recorded table, when one is open, starts again from its first record.
    virtual void rewindSimulation() = 0;
    virtual bool recording() const = 0;
};

} // namespace tintor
