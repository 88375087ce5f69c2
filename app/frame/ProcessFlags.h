#pragma once

#include <QString>

namespace tintor {

// Process-wide flags owned by the frame and read by the parts that depend on them.
struct ProcessFlags {
    // Printed reports and report screens must not be touched (no printer, or a report screen failed).
    bool reportsDisabled = false;
    // `Mkcount` is not 1 to 4: the first-start configuration runs and the program restarts on close.
    bool configurationRequired = false;
    // No job table in the data folder: the main screen runs the database-missing sequence.
    bool databaseMissing = false;
    // Closing the program powers the PC off.
    bool powerOffAtClose = false;
};

ProcessFlags &Flags();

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

LoginSession &CurrentLogin();

} // namespace tintor
