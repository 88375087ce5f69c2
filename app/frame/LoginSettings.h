#pragma once

#include "UserAccounts.h"

#include <QByteArray>
#include <QSqlDatabase>

namespace tintor
{

class Settings;

// The settings of the login: the scrambling key of stored passwords (`Scramblekey`, 16 distinct
// characters of the password alphabet) and the service account's password hash (`Servicepass`).
// Both have built-in defaults that hold for every installation that never set them; the service
// password's default is present only as a hash.
namespace loginsettings
{
QByteArray scrambleKey(const Settings &settings);
QByteArray servicePasswordHash(const Settings &settings);
// Stores a new service password as a hash; false when hashing or writing failed.
bool setServicePassword(Settings &settings, const QString &password);
} // namespace loginsettings

// The user accounts of the data database ("db") with the login settings.
UserAccounts MakeUserAccounts(
    const Settings &settings, QSqlDatabase db = QSqlDatabase::database(QStringLiteral("db"), false));

} // namespace tintor
