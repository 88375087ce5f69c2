#pragma once

namespace tintor
{

// The way into the configuration on the start-up paths: a modal login, then the configuration
// screen after a valid one.
class ConfigurationAccess
{
public:
    virtual ~ConfigurationAccess() = default;
    // Shows the login modally; true on a valid login.
    virtual bool showLogin() const = 0;
    // Shows the configuration screen modally; false while there is none.
    virtual bool showConfiguration() const = 0;
};

} // namespace tintor
