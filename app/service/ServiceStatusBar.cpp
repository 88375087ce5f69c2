/*
 * Holds the status line's panel texts and emits textChanged only for real changes to a valid
 * panel.
 */
#include "ServiceStatusBar.h"

namespace tintor
{

void ServiceStatusBar::setText(int panel, const QString &text)
{
    // A panel outside 0 to PanelCount-1 is ignored, and an unchanged text emits no signal.
    if (panel < 0 || panel >= PanelCount)
        return;
    QString &slot = texts_[static_cast<size_t>(panel)];
    if (slot == text)
        return;
    slot = text;
    emit textChanged(panel, text);
}

} // namespace tintor
