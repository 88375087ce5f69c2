#include "FrameDialogs.h"

#include "TFrmPass.h"

namespace tintor
{

bool FrameDialogs::showLogin() const
{
    return pass && pass->exec() == QDialog::Accepted;
}

} // namespace tintor
