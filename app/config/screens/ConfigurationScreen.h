#pragma once

#include "ConfigLinks.h"
#include "ConfigModel.h"
#include "ConfigurationVisit.h"
#include "TFrmSettings.h"

#include <QSqlDatabase>
#include <memory>

namespace tintor
{

// The effects of the configuration that the frame itself carries out: the language and the
// on-screen keyboard's size. The rest is left to the parts that own it, when they are there.
class FrameConfigEffects : public ConfigEffects
{
public:
    FrameConfigEffects(const ProgramContext &context, const FrameDialogs &dialogs)
        : context_(context)
        , dialogs_(dialogs)
    {
    }

    // The other parts' effects (press, recipe, heads), or null when they are not in the program.
    void setOthers(ConfigPartEffects *others) { others_ = others; }

    void applyLanguage(int code) override;
    void resizeKeyboard(int percent) override;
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
    const FrameDialogs &dialogs_;
    ConfigPartEffects *others_ = nullptr;
};

// The configuration as the program creates it at its place in the start: the settings object
// (loaded at once) and its screen, which the start-up paths show after a login.
class ConfigurationScreen final : public ConfigurationVisit
{
public:
    ConfigurationScreen(const ProgramContext &context, const FrameDialogs &dialogs, QSqlDatabase db);
    ~ConfigurationScreen() override;

    ConfigModel &model() { return *model_; }
    TFrmSettings &screen() { return *screen_; }
    FrameConfigEffects &effects() { return effects_; }
    void showConfiguration() override;

private:
    FrameConfigEffects effects_;
    std::unique_ptr<ConfigModel> model_;
    std::unique_ptr<TFrmSettings> screen_;
};

} // namespace tintor
