#pragma once

namespace tintor
{

// The configuration screen as the start-up paths show it after a login: modally, until closed.
class ConfigurationVisit
{
public:
    virtual ~ConfigurationVisit() = default;
    virtual void showConfiguration() = 0;
};

} // namespace tintor
