#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tintor
{

// What the configuration changes elsewhere, each side behind a small interface. The console,
// the press interface and the screens the configuration opens implement them; a side that is not
// in the program is not registered (a null pointer), and the configuration then acts on it not
// at all and keeps what would open it disabled.

// One entry of the console's error list, from the error table.
struct ConsoleErrorText {
    QString text;
    int level = 3; // 1 alarm, 2 warning, 3 other
};

// The console side (the operator console implements it).
class ConsoleSettingsLink
{
public:
    virtual ~ConsoleSettingsLink() = default;
    // The update tick's new interval; a running timer keeps running.
    virtual void applyUpdateInterval(int milliseconds) = 0;
    // Heads, colours, press type or direction were saved: lay the panels out again.
    virtual void rebuildPanelLayout() = 0;
    // Heads, colours, press type or the head assignment changed: rebuild the chart screens,
    // close the recipe screen, end a running job and reset the console.
    virtual void endJobAndResetConsole() = 0;
    // Whether a job is loaded (the unit lists are locked then).
    virtual bool jobLoaded() const = 0;
    // The press-connected and press-not-connected pictures.
    virtual void showPressConnected(bool connected) = 0;
    // Whether the strip view button may be shown (it is shown when a recipe is loaded).
    virtual void allowStripButton(bool allowed) = 0;
    // The error list after the error table was loaded or edited.
    virtual void setErrorTexts(const QList<ConsoleErrorText> &errors) = 0;
};

// The buttons of the configuration that open other screens.
class ConfigScreenOpeners
{
public:
    virtual ~ConfigScreenOpeners() = default;
    virtual void openStatistics() = 0; // log viewer
    virtual void openControl() = 0; // press-control screen
    virtual void openSimulation() = 0; // simulation, modal
    virtual void openAdvanced() = 0; // service screen
    // "Test" of the serial channel: sends a test line over the port the screen shows.
    virtual void testSerial() { }
    // Whether the screen exists to be opened (the button is disabled otherwise).
    virtual bool canOpen(const QString &button) const = 0;
};

// The openers as the program fills them: each screen's subsystem sets its function when the
// screen exists; until then canOpen() is false and the button stays disabled with its reason.
class ConfigOpenerTable final : public ConfigScreenOpeners
{
public:
    std::function<void()> statistics; // btnLog
    std::function<void()> control; // btnControl
    std::function<void()> simulation; // btnSim
    std::function<void()> advanced; // btnDetail
    std::function<void()> serialTest; // btnSerialTest

    void openStatistics() override { run(statistics); }
    void openControl() override { run(control); }
    void openSimulation() override { run(simulation); }
    void openAdvanced() override { run(advanced); }
    void testSerial() override { run(serialTest); }
    bool canOpen(const QString &button) const override
    {
        const std::function<void()> *opener = forButton(button);
        return opener && *opener;
    }

private:
    static void run(const std::function<void()> &opener)
    {
        if (opener)
            opener();
    }
    const std::function<void()> *forButton(const QString &button) const
    {
        if (button == QLatin1String("btnLog"))
            return &statistics;
        if (button == QLatin1String("btnControl"))
            return &control;
        if (button == QLatin1String("btnSim"))
            return &simulation;
        if (button == QLatin1String("btnDetail"))
            return &advanced;
        if (button == QLatin1String("btnSerialTest"))
            return &serialTest;
        return nullptr;
    }
};

// What the configuration acts on at once in the other parts of the program (the press output,
// the recipe editor, the heads and the screens of other subsystems).
class ConfigPartEffects
{
public:
    virtual ~ConfigPartEffects() = default;
    // The full-range screen's wave slider position (ten times the list position).
    virtual void setWaveSlider(int position) = 0;
    // The press system connection was saved: connected starts the press control and the serial
    // output; not connected hides the press control.
    virtual void pressSystemSaved(bool connected) = 0;
    // Saving stops the service screen's heads-check timer.
    virtual void stopHeadsCheckTimer() = 0;
    // The recipe screen: shown or not, its paper length text and its length label.
    virtual bool recipeShown() const = 0;
    virtual QString recipePaperLength() const = 0;
    virtual void setRecipePaperLength(const QString &text) = 0;
    virtual void setRecipeLengthLabel(const QString &text) = 0;
    // The substrate list of the recipe screen after the substrate table was loaded.
    virtual void substratesChanged(const QStringList &papers) = 0;
    // Heads found on the link (serial numbers) for the head location page, and a new search.
    virtual QStringList foundHeads() const = 0;
    virtual void restartHeadSearch() = 0;
    // The screen was shown with the OPC channel active and the press connected: ask the OPC
    // server for a refresh over the pipe.
    virtual void sendPipeRefresh() = 0;
};

// Everything the configuration acts on at once: the frame's own effects and the other parts'.
class ConfigEffects : public ConfigPartEffects
{
public:
    // The language list was changed: apply the language (code 1, 2, 4, 5 or 6) to every screen.
    virtual void applyLanguage(int code) = 0;
    // The on-screen keyboard's size in percent.
    virtual void resizeKeyboard(int percent) = 0;
};

} // namespace tintor
