#pragma once

#include "ConfigLinks.h"
#include "ConsoleOutputs.h"
#include "PressControl.h"
#include "ProgramContext.h"

#include <QStringList>
#include <functional>

namespace tintor
{

class ConfigurationScreen;
class ConsoleAssembly;
class FrameDialogs;
class HeadService;
class PressSender;
class SerialPressOutput;

// What a save or a visit of the configuration changes in the other parts of the program: the
// press output, the heads, and the recipe editor behind the console.
class ProgramConfigEffects final : public ConfigPartEffects
{
public:
    ProgramConfigEffects(
        const ProgramContext &context, PressSender &press, SerialPressOutput &serial, HeadService &heads);

    // The console and its recipe editor (null: no console).
    void attachConsole(ConsoleAssembly *console) { console_ = console; }

    // The full-range screen's wave slider; set by the full scan when its screen exists. Until
    // then the position is only kept in Waverange, which that screen reads when it is made.
    std::function<void(int position)> waveSlider;
    // The press-control screen's start; set by the ink control when its screen exists.
    std::function<void()> startPressControl;

    void setWaveSlider(int position) override;
    void pressSystemSaved(bool connected) override;
    void stopHeadsCheckTimer() override;
    bool recipeShown() const override;
    QString recipePaperLength() const override;
    void setRecipePaperLength(const QString &text) override;
    void setRecipeLengthLabel(const QString &text) override;
    void substratesChanged(const QStringList &papers) override;
    QStringList foundHeads() const override;
    void restartHeadSearch() override;
    void sendPipeRefresh() override;

private:
    ProgramContext context_;
    PressSender &press_;
    SerialPressOutput &serial_;
    HeadService &heads_;
    ConsoleAssembly *console_ = nullptr;
};

// The ink control's view of the console's job: its units and heads, the fields of the units and
// whether a field has been measured in this run.
class ConsoleInkPeers final : public InkControlPeers
{
public:
    explicit ConsoleInkPeers(ConsoleAssembly &console)
        : console_(console)
    {
    }
    int colourUnits() const override;
    int headCount() const override;
    int sysfield(int unit, int side) const override;
    bool hasDensity(int field, int head) const override;

private:
    ConsoleAssembly &console_;
};

// The configuration screen as the console opens it: for a head to assign (on the head location
// page, as administrator) and behind the logo (after a login).
class ProgramConfigurationOpener final : public ConfigurationOpener
{
public:
    ProgramConfigurationOpener(
        const ProgramContext &context, ConfigurationScreen &configuration, const FrameDialogs &dialogs);

    bool isOpen() const override;
    void refreshHeadList() override;
    void openForHeadAssignment() override;
    void openAfterLogin() override;

private:
    ProgramContext context_;
    ConfigurationScreen &configuration_;
    const FrameDialogs &dialogs_;
};

} // namespace tintor
