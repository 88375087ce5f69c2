/*
 * Runs the configuration's side effects and creates the configuration screen. FrameConfigEffects
 * applies the language and the keyboard size itself and forwards every other effect to the object
 * set with setOthers; without one, queries give false or empty values and commands do nothing.
 * ConfigurationScreen gives the model its database and effects, loads it, and only then builds the
 * screen on the loaded model.
 */
#include "ConfigurationScreen.h"

#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProgramLogs.h"
#include "TfrmKeyboard.h"

namespace tintor
{

void FrameConfigEffects::applyLanguage(int code)
{
    // The language connection is looked up without being opened here; the loader decides what a
    // closed connection means.
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("dbLang"), false);
    const LanguageLoader::Result result = LanguageLoader::apply(context_.texts, code, db);
    // A failed load is reported with the message number that matches the failure kind.
    if (result.failure != LanguageLoader::Failure::None)
        context_.reportError(context_.message(result.messageNumber()));
}

void FrameConfigEffects::resizeKeyboard(int percent)
{
    // There may be no on-screen keyboard, in which case the size is only stored elsewhere.
    if (dialogs_.keyboard)
        dialogs_.keyboard->applySize(percent);
}

void FrameConfigEffects::setWaveSlider(int position)
{
    if (others_)
        others_->setWaveSlider(position);
}

void FrameConfigEffects::pressSystemSaved(bool connected)
{
    if (others_)
        others_->pressSystemSaved(connected);
}

void FrameConfigEffects::stopHeadsCheckTimer()
{
    if (others_)
        others_->stopHeadsCheckTimer();
}

bool FrameConfigEffects::recipeShown() const
{
    // Without the other parts the recipe counts as not shown, so its paper length is never read or
    // converted.
    return others_ && others_->recipeShown();
}

QString FrameConfigEffects::recipePaperLength() const
{
    return others_ ? others_->recipePaperLength() : QString();
}

void FrameConfigEffects::setRecipePaperLength(const QString &text)
{
    if (others_)
        others_->setRecipePaperLength(text);
}

void FrameConfigEffects::setRecipeLengthLabel(const QString &text)
{
    if (others_)
        others_->setRecipeLengthLabel(text);
}

void FrameConfigEffects::substratesChanged(const QStringList &papers)
{
    if (others_)
        others_->substratesChanged(papers);
}

QStringList FrameConfigEffects::foundHeads() const
{
    return others_ ? others_->foundHeads() : QStringList();
}

void FrameConfigEffects::restartHeadSearch()
{
    if (others_)
        others_->restartHeadSearch();
}

void FrameConfigEffects::sendPipeRefresh()
{
    if (others_)
        others_->sendPipeRefresh();
}

ConfigurationScreen::ConfigurationScreen(
    const ProgramContext &context, const FrameDialogs &dialogs, QSqlDatabase db)
    : effects_(context, dialogs)
    , model_(std::make_unique<ConfigModel>(context))
{
    // Database and effects must be set before load, which reads through the one and may call the
    // other.
    model_->setDatabase(std::move(db));
    model_->setEffects(&effects_);
    model_->load();
    // The screen is built after loading, so it starts on stored values.
    screen_ = std::make_unique<TFrmSettings>(*model_, dialogs);
}

ConfigurationScreen::~ConfigurationScreen() = default;

void ConfigurationScreen::showConfiguration()
{
    screen_->runVisit();
}

} // namespace tintor
