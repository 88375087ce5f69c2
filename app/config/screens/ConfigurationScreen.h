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
// on-screen keyboard's size. The rest is left to the parts that own it (null otherwise).
class FrameConfigEffects : public ConfigEffects
{
public:
    FrameConfigEffects(const ProgramContext &context, const FrameDialogs &dialogs)
        : context_(context)
        , dialogs_(dialogs)
    {
    }

    // The other parts' effects (press, recipe, heads), or null.
    void setOthers(ConfigPartEffects *others) { others_ = others ? others : &none_; }

    void applyLanguage(int code) override;
    void resizeKeyboard(int percent) override;
    void setWaveSlider(int position) override { others_->setWaveSlider(position); }
    void pressSystemSaved(bool connected) override { others_->pressSystemSaved(connected); }
    void stopHeadsCheckTimer() override { others_->stopHeadsCheckTimer(); }
    bool recipeShown() const override { return others_->recipeShown(); }
    QString recipePaperLength() const override { return others_->recipePaperLength(); }
    void setRecipePaperLength(const QString &text) override { others_->setRecipePaperLength(text); }
    void setRecipeLengthLabel(const QString &text) override { others_->setRecipeLengthLabel(text); }
    void substratesChanged(const QStringList &papers) override { others_->substratesChanged(papers); }
    QStringList foundHeads() const override { return others_->foundHeads(); }
    void restartHeadSearch() override { others_->restartHeadSearch(); }
    void sendPipeRefresh() override { others_->sendPipeRefresh(); }

private:
    ProgramContext context_;
    const FrameDialogs &dialogs_;
    NoConfigEffects none_;
    ConfigPartEffects *others_ = &none_;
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
