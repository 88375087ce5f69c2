#include "ProgramWiring.h"

#include "ConfigurationScreen.h"
#include "ConsoleAssembly.h"
#include "FrameDialogs.h"
#include "HeadService.h"
#include "LoginSession.h"
#include "PressSender.h"
#include "RecipeEditorAssembly.h"
#include "Settings.h"
#include "TFrmRecipe.h"

#include <QLabel>
#include <QLineEdit>

namespace tintor
{

namespace
{

// The recipe editor's window when it exists and is shown.
TFrmRecipe *shownRecipeWindow(ConsoleAssembly *console)
{
    if (!console || !console->recipeLink().windowMade())
        return nullptr;
    TFrmRecipe &window = console->recipeLink().recipeEditor().window();
    return window.isVisible() ? &window : nullptr;
}

} // namespace

ProgramConfigEffects::ProgramConfigEffects(
    const ProgramContext &context, PressSender &press, HeadService &heads)
    : context_(context)
    , press_(press)
    , heads_(heads)
{
}

void ProgramConfigEffects::setWaveSlider(int position)
{
    if (waveSlider)
        waveSlider(position);
}

// The press output follows the saved choices at once; a connected OPC output proves its link with
// a keep-alive, so the connected pictures show the real state.
void ProgramConfigEffects::pressSystemSaved(bool connected)
{
    const Settings settings = context_.settings();
    press_.setOptions(pressOptionsFrom(settings));
    if (!connected)
        return;
    if (startPressControl)
        startPressControl();
    if (press_.options().opcActive())
        press_.SendRefresh();
}

void ProgramConfigEffects::stopHeadsCheckTimer()
{
    heads_.protocol().TimerHeadsCheck().stop();
}

bool ProgramConfigEffects::recipeShown() const
{
    return shownRecipeWindow(console_) != nullptr;
}

QString ProgramConfigEffects::recipePaperLength() const
{
    const TFrmRecipe *window = shownRecipeWindow(console_);
    const auto *length = window ? window->findChild<QLineEdit *>(QStringLiteral("eLength")) : nullptr;
    return length ? length->text() : QString();
}

void ProgramConfigEffects::setRecipePaperLength(const QString &text)
{
    if (TFrmRecipe *window = shownRecipeWindow(console_))
        if (auto *length = window->findChild<QLineEdit *>(QStringLiteral("eLength")))
            length->setText(text);
}

void ProgramConfigEffects::setRecipeLengthLabel(const QString &text)
{
    if (TFrmRecipe *window = shownRecipeWindow(console_))
        if (auto *label = window->findChild<QLabel *>(QStringLiteral("lLength")))
            label->setText(text);
}

// The editor reads the paper table afresh; a window not made yet reads it when it is.
void ProgramConfigEffects::substratesChanged(const QStringList &)
{
    if (console_ && console_->recipeLink().windowMade())
        console_->recipeLink().recipeEditor().editor().RefreshPapers();
}

QStringList ProgramConfigEffects::foundHeads() const
{
    return heads_.identification().identification().seenSerials();
}

// "Refresh" on the head location page: the link is closed and the search starts again with a
// reset of every head, which identify themselves anew; the login ends with it.
void ProgramConfigEffects::restartHeadSearch()
{
    context_.login.clear();
    HeadLink &link = heads_.link();
    link.ComTimer().stop();
    link.Disconnect();
    heads_.protocol().Connect();
    if (!link.connected())
        link.start();
    heads_.protocol().AddServiceLine(QStringLiteral("* sending reset command"));
    if (console_)
        console_->cycle().notifyChanged();
}

void ProgramConfigEffects::sendPipeRefresh()
{
    press_.SendRefresh();
}

ProgramConfigurationOpener::ProgramConfigurationOpener(
    const ProgramContext &context, ConfigurationScreen &configuration, const FrameDialogs &dialogs)
    : context_(context)
    , configuration_(configuration)
    , dialogs_(dialogs)
{
}

bool ProgramConfigurationOpener::isOpen() const
{
    return configuration_.screen().isVisible();
}

void ProgramConfigurationOpener::refreshHeadList()
{
    configuration_.screen().refreshHeadLocation();
}

void ProgramConfigurationOpener::openForHeadAssignment()
{
    context_.login.group = QStringLiteral("Admin");
    configuration_.screen().runVisit(true);
}

void ProgramConfigurationOpener::openAfterLogin()
{
    if (dialogs_.showLogin())
        dialogs_.showConfiguration();
}

} // namespace tintor
