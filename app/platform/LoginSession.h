#pragma once

#include <QString>

namespace tintor
{

// The logged-in user and group, empty when nobody is logged in. A login is valid for one visit of
// the configuration screen; the screen and the console reset clear it.
struct LoginSession {
    QString user;
    QString group;
    void clear()
    {
        user.clear();
        group.clear();
    }
    // "Admin" or "Service": may manage users and see every page.
    bool isAdministrator() const
    {
        return group.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0
            || group.compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0;
    }
};

} // namespace tintor
