/*
 * Keeps one callback for the configuration screen in a function-local static; showing calls it
 * only once one is registered.
 */
#include "ConfigurationHook.h"

namespace tintor
{

namespace
{
std::function<void()> &screen()
{
    static std::function<void()> show;
    return show;
}
} // namespace

void SetConfigurationScreen(std::function<void()> showModal)
{
    screen() = std::move(showModal);
}

bool ShowConfiguration()
{
    if (!screen())
        return false;
    screen()();
    return true;
}

} // namespace tintor
