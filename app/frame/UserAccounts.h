#pragma once

#include "LoginSession.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tintor
{

class RandomSource;

// The users of the table mfp (tinuser, pass, tingroup) and the built-in service account.
//
// Passwords: new and changed passwords are stored as salted Argon2id hashes. A password stored by
// an earlier installation in scrambled form is still accepted and is replaced by a hash at its
// next successful login. The service account's password is a setting holding such a hash.
class UserAccounts
{
public:
    struct LoginResult {
        bool ok = false;
        QString user;
        QString group;
    };

    UserAccounts(QSqlDatabase db, PasswordScrambler scrambler, PasswordHash hasher, QByteArray serviceHash);

    // Login check: "SERVICE" in any case against the service hash; anyone else against mfp,
    // the name compared without regard to case, the password exactly.
    LoginResult check(const QString &user, const QString &password);

    // --- Users page -------------------------------------------------------------------------
    // Names of all users in table order.
    QStringList userNames() const;

    // "Change" is possible for oneself, or for anyone when logged in as Admin or Service.
    static bool canChange(const QString &selectedUser, const LoginSession &login);

    struct ChangeSetup {
        int warning = 0; // language message to show instead (64: no user selected)
        bool groupLocked = false; // the group list cannot be changed
        QString group; // preselected group, "Admin" or "User"
    };
    ChangeSetup beginChange(const QString &selectedUser, const LoginSession &login) const;

    enum class Notice { None, Warning, Information };
    struct Outcome {
        Notice notice = Notice::None;
        int message = 0; // language message of the notice
        bool clearPasswords = false; // mismatch: empty both fields and focus the password
        bool refresh = false; // refresh the list and reset the edit area
    };
    // "OK" of the edit area: adds a user, or in change mode changes group and password.
    Outcome save(const QString &name, const QString &password, const QString &confirmation,
        const QString &group, bool changeMode);

    // "Delete": the answer to give before asking (58 ADMIN, 65 oneself), or a confirmation (66).
    Outcome checkDelete(const QString &name, const LoginSession &login) const;
    // Deletes after the confirmation; errors are ignored as the list is refreshed anyway.
    void remove(const QString &name);

    // A password in stored form: a hash, or empty for a user without password.
    QByteArray storedForm(const QString &password) const;

private:
    struct StoredUser {
        QString name;
        QByteArray pass;
        QString group;
    };
    // The rows whose name equals `name` without regard to case, in table order.
    QList<StoredUser> usersNamed(const QString &name) const;
    bool matches(const QByteArray &stored, const QString &password, bool *upgrade) const;

    QSqlDatabase db_;
    PasswordScrambler scrambler_;
    PasswordHash hasher_;
    QByteArray serviceHash_;
};

// Bytes of a password for hashing: UTF-8, so every character counts.
QByteArray PasswordBytes(const QString &password);
// Bytes of a password as the scrambled passwords of earlier installations hold them (one byte
// per character, Latin-1); a password with other characters cannot match one of those.
std::optional<QByteArray> LegacyPasswordBytes(const QString &password);

} // namespace tintor
