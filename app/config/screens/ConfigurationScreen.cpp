#include "ConfigurationScreen.h"

#include "ConfigurationHook.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProgramLogs.h"
#include "TTinDataDm.h"
#include "TfrmKeyboard.h"

namespace tintor
{

void FrameConfigEffects::applyLanguage(int code)
{
    QSqlDatabase db
        = TinDataDm() ? TinDataDm()->dbLang() : QSqlDatabase::database(QStringLiteral("dbLang"), false);
    const LanguageLoader::Result result = LanguageLoader::apply(code, db);
    if (result.failure != LanguageLoader::Failure::None)
        ReportError(LangMsg(result.messageNumber()));
}

void FrameConfigEffects::resizeKeyboard(int percent)
{
    if (frmKeyboard)
        frmKeyboard->applySize(percent);
}

ConfigurationScreen::ConfigurationScreen(QSqlDatabase db)
    : model_(std::make_unique<ConfigModel>())
{
    model_->setDatabase(std::move(db));
    model_->setEffects(&effects_);
    model_->load();
    screen_ = new TFrmSettings(*model_);
    FrmSettings = screen_;
    SetConfigurationScreen([this] { screen_->runVisit(); });
}

ConfigurationScreen::~ConfigurationScreen()
{
    SetConfigurationScreen({});
    delete screen_;
}

} // namespace tintor
