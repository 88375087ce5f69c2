/*
 * Reads the login settings with fallbacks to built-in values, writes the service password as a
 * hash, and combines both into a user accounts object built from the current settings on each
 * call.
 */
#include "LoginSettings.h"

#include "Settings.h"

namespace tintor
{

namespace
{
const QByteArray defaultScrambleKey("k7Q2xN9pR4tW1zB8");
// Hash of the service account's default password (Argon2id, libsodium's interactive cost).
const QByteArray defaultServiceHash(
    "$argon2id$v=19$m=65536,t=2,p=1$VmdjUz68CMezhv8i+MBlJw$s3lR0j5OBxwrbsWKSrUB9TA0ZEbSmt+pi3rhETZ3TFg");
} // namespace

namespace loginsettings
{

QByteArray scrambleKey(const Settings &settings)
{
    const QByteArray stored = settings.text(QStringLiteral("Scramblekey")).toLatin1();
    // An empty setting selects the built-in key; a non-empty one is used as stored, its validity
    // left to the scrambler.
    return stored.isEmpty() ? defaultScrambleKey : stored;
}

QByteArray servicePasswordHash(const Settings &settings)
{
    const QByteArray stored = settings.text(QStringLiteral("Servicepass")).toLatin1();
    // Anything not in hash form, including an empty or scrambled entry, falls back to the built-in
    // hash.
    return PasswordHash::isHash(stored) ? stored : defaultServiceHash;
}

bool setServicePassword(Settings &settings, const QString &password)
{
    const QByteArray hashed = PasswordHash().hash(PasswordBytes(password));
    // An empty hash means hashing failed, and nothing is written.
    if (hashed.isEmpty())
        return false;
    return settings.setText(QStringLiteral("Servicepass"), QString::fromLatin1(hashed)).ok;
}

} // namespace loginsettings

UserAccounts MakeUserAccounts(const Settings &settings, QSqlDatabase db)
{
    return UserAccounts(db, PasswordScrambler(loginsettings::scrambleKey(settings)), PasswordHash(),
        loginsettings::servicePasswordHash(settings));
}

} // namespace tintor
