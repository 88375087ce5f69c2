#pragma once

#include "RegistryStore.h"

class QWidget;

namespace tintor
{

// Window position and size kept under the window key of a screen
// (Software\Ferovan\<executable name>\Window\<component name>, user root) as the DWORD values
// "Left", "Top", "Width", "Height" and "State" (0 normal, 1 minimised, 2 maximised).
// The component name is the widget's object name.
class WindowState
{
public:
    explicit WindowState(RegistryStore &store);

    RegWriteResult save(const QWidget &window) const;
    // Restores what was saved; with positionOnly the size stays as designed. Returns false (and
    // changes nothing) when nothing was saved. A position off every screen is not corrected here.
    bool restore(QWidget &window, bool positionOnly = false) const;

private:
    RegistryStore &store_;
};

} // namespace tintor
