/*
 * showLogin is true only when the login window exists and ends accepted; showConfiguration is
 * false only when there is no configuration screen.
 */
#include "FrameDialogs.h"

#include "ConfigurationVisit.h"
#include "TFrmPass.h"

namespace tintor
{

bool FrameDialogs::showLogin() const
{
    return pass && pass->exec() == QDialog::Accepted;
}

bool FrameDialogs::showConfiguration() const
{
    if (!configuration)
        return false;
    configuration->showConfiguration();
    return true;
}

} // namespace tintor
