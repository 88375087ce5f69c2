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
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("dbLang"), false);
    const LanguageLoader::Result result = LanguageLoader::apply(context_.texts, code, db);
    if (result.failure != LanguageLoader::Failure::None)
        context_.reportError(context_.message(result.messageNumber()));
}

void FrameConfigEffects::resizeKeyboard(int percent)
{
    if (dialogs_.keyboard)
        dialogs_.keyboard->applySize(percent);
}

ConfigurationScreen::ConfigurationScreen(const ProgramContext &context, const FrameDialogs &dialogs, QSqlDatabase db)
    : effects_(context, dialogs)
    , model_(std::make_unique<ConfigModel>(context))
{
    model_->setDatabase(std::move(db));
    model_->setEffects(&effects_);
    model_->load();
    screen_ = std::make_unique<TFrmSettings>(*model_, dialogs);
}

ConfigurationScreen::~ConfigurationScreen() = default;

void ConfigurationScreen::showConfiguration()
{
    screen_->runVisit();
}

} // namespace tintor
