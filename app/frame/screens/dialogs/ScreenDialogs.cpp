#include "ScreenDialogs.h"

#include "LanguageTexts.h"
#include "TFrmConfirm.h"
#include "TFrmInfo.h"

#include <QDebug>

namespace tintor
{

void ScreenDialogs::information(const QString &text)
{
    if (FrmInfo)
        FrmInfo->showModal(text, InfoStyle::Information);
    else
        qWarning().noquote() << text;
}

void ScreenDialogs::error(const QString &text)
{
    if (FrmInfo)
        FrmInfo->showModal(text, InfoStyle::Error);
    else
        qWarning().noquote() << text;
}

bool ScreenDialogs::confirm(const QString &text)
{
    if (FrmConfirm)
        return FrmConfirm->ask(text);
    qWarning().noquote() << text;
    return false;
}

void ScreenDialogs::showMessage(const QString &text)
{
    error(text);
}

void ScreenDialogs::installProgramWide()
{
    static ScreenDialogs dialogs;
    SetDialogs(&dialogs);
    setMessageDisplay(&dialogs);
    setLanguageMessageSource([](int number) { return LangMsg(number); });
}

} // namespace tintor
