/*
 * Passes operator messages to the shared information and confirmation boxes. While a box is null,
 * the text goes to qWarning without quotes, and confirm then answers No (false).
 */
#include "ScreenDialogs.h"

#include "TFrmConfirm.h"
#include "TFrmInfo.h"

#include <QDebug>

namespace tintor
{

void ScreenDialogs::information(const QString &text)
{
    if (dialogs_.info)
        dialogs_.info->showModal(text, InfoStyle::Information);
    else
        qWarning().noquote() << text;
}

void ScreenDialogs::error(const QString &text)
{
    if (dialogs_.info)
        dialogs_.info->showModal(text, InfoStyle::Error);
    else
        qWarning().noquote() << text;
}

bool ScreenDialogs::confirm(const QString &text)
{
    if (dialogs_.confirm)
        return dialogs_.confirm->ask(text);
    qWarning().noquote() << text;
    return false;
}

} // namespace tintor
