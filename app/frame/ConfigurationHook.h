#pragma once

#include <functional>

namespace tintor
{

// The configuration screen, shown modally by the start-up paths after a login. Until the
// configuration screen is registered, nothing is shown.
void SetConfigurationScreen(std::function<void()> showModal);
// Shows it; false when no configuration screen is registered.
bool ShowConfiguration();

} // namespace tintor
