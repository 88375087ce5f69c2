/*
 * Keeps the user list of table mfp and checks logins against it and against a service hash held
 * apart from the table. A login goes through check, which finds the row by a case-blind name match
 * in usersNamed and compares the password in matches; a scrambled password that matches is
 * rewritten as a hash. The Users page calls canChange and beginChange to set up an edit, save to
 * add or change a row, and checkDelete before remove. Their results are message numbers and flags
 * that the page turns into notices.
 */
#include "UserAccounts.h"

#include <QSqlQuery>

namespace tintor
{

QByteArray PasswordBytes(const QString &password)
{
    return password.toUtf8();
}

std::optional<QByteArray> LegacyPasswordBytes(const QString &password)
{
    // A character above 0xFF has no Latin-1 byte, so such a password cannot equal a scrambled one
    // and is turned away before toLatin1 could replace that character.
    for (QChar c : password)
        if (c.unicode() > 0xff)
            return std::nullopt;
    return password.toLatin1();
}

UserAccounts::UserAccounts(
    QSqlDatabase db, PasswordScrambler scrambler, PasswordHash hasher, QByteArray serviceHash)
    : db_(std::move(db))
    , scrambler_(std::move(scrambler))
    , hasher_(hasher)
    , serviceHash_(std::move(serviceHash))
{
}

bool UserAccounts::matches(const QByteArray &stored, const QString &password, bool *upgrade) const
{
    *upgrade = false;
    // An empty stored password matches only an empty typed one, and no hash is checked then.
    if (stored.isEmpty())
        return password.isEmpty();
    // isHash tells the hashed form from the scrambled one by its content, so both kinds can share
    // the pass column.
    if (PasswordHash::isHash(stored))
        return hasher_.verify(stored, PasswordBytes(password));
    // A password scrambled by an earlier installation.
    const std::optional<QByteArray> typed = LegacyPasswordBytes(password);
    const QByteArray plain = scrambler_.Unscramble(stored);
    // A password with characters outside Latin-1, or a stored value that unscrambles to just the
    // invalid mark, never matches.
    if (!typed || (plain.size() == 1 && plain[0] == PasswordScrambler::invalidMark))
        return false;
    *upgrade = plain == *typed;
    return *upgrade;
}

UserAccounts::LoginResult UserAccounts::check(const QString &user, const QString &password)
{
    LoginResult result;
    // SERVICE in any case never reaches the table, and with no service hash set, no password opens
    // that account.
    if (user.toUpper() == QLatin1String("SERVICE")) {
        if (!serviceHash_.isEmpty() && hasher_.verify(serviceHash_, PasswordBytes(password)))
            result = { true, user, QStringLiteral("Service") };
        return result;
    }

    const QList<StoredUser> found = usersNamed(user);
    if (found.isEmpty())
        return result;
    // When several rows match without regard to case, the first in table order is used.
    const QByteArray stored = found.front().pass;
    const QString group = found.front().group;

    bool upgrade = false;
    if (!matches(stored, password, &upgrade))
        return result;
    if (upgrade) {
        // The hash is taken from the password as typed, the same bytes that verify is given later;
        // if hashing fails, the scrambled form stays and the upgrade is tried again at the next
        // login.
        const QByteArray hashed = hasher_.hash(PasswordBytes(password));
        if (!hashed.isEmpty()) {
            QSqlQuery update(db_);
            update.prepare(QStringLiteral("update mfp set pass=? where tinuser=?"));
            update.addBindValue(QString::fromLatin1(hashed));
            // The row's own spelling of the name is bound, because usersNamed found it without
            // regard to case.
            update.addBindValue(found.front().name);
            update.exec(); // the login stands even when the upgrade cannot be written
        }
    }
    // The user is returned as typed, not as stored in the table.
    result = { true, user, group };
    return result;
}

QList<UserAccounts::StoredUser> UserAccounts::usersNamed(const QString &name) const
{
    // Names are compared here rather than with the database's UPPER(), which folds only ASCII
    // letters: "Jürgen" and "JÜRGEN" name the same user.
    const QString wanted = name.toUpper();
    QList<StoredUser> found;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("select tinuser,pass,tingroup from mfp"));
    // A failed query gives an empty list, which check treats as an unknown user.
    if (query.exec())
        while (query.next())
            if (query.value(0).toString().toUpper() == wanted)
                found.append({ query.value(0).toString(), query.value(1).toString().toLatin1(),
                    query.value(2).toString() });
    return found;
}

QStringList UserAccounts::userNames() const
{
    QStringList names;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("select tinuser from mfp"));
    if (query.exec())
        while (query.next())
            names.append(query.value(0).toString());
    return names;
}

bool UserAccounts::canChange(const QString &selectedUser, const LoginSession &login)
{
    if (login.isAdministrator())
        return true;
    // An empty selection is refused even when the login's user is empty too.
    return !selectedUser.isEmpty() && selectedUser.compare(login.user, Qt::CaseInsensitive) == 0;
}

UserAccounts::ChangeSetup UserAccounts::beginChange(
    const QString &selectedUser, const LoginSession &login) const
{
    ChangeSetup setup;
    if (selectedUser.isEmpty()) {
        setup.warning = 64;
        return setup;
    }
    // Only an administrator can choose the group, and never for ADMIN, so that account keeps its
    // group.
    setup.groupLocked
        = !login.isAdministrator() || selectedUser.trimmed().toUpper() == QLatin1String("ADMIN");
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("select tingroup from mfp where tinuser=?"));
    query.addBindValue(selectedUser);
    QString stored;
    if (query.exec() && query.next())
        stored = query.value(0).toString();
    // Admin and Service rows both preselect Admin; any other group, including an empty one from an
    // unknown user or a failed query, preselects User.
    const bool admin = stored.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0
        || stored.compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0;
    setup.group = admin ? QStringLiteral("Admin") : QStringLiteral("User");
    return setup;
}

QByteArray UserAccounts::storedForm(const QString &password) const
{
    const QString trimmed = password.trimmed();
    // Whitespace around the password is dropped before hashing, and a blank password is stored
    // empty, which matches only an empty login password.
    if (trimmed.isEmpty())
        return {};
    return hasher_.hash(PasswordBytes(trimmed));
}

UserAccounts::Outcome UserAccounts::save(const QString &name, const QString &password,
    const QString &confirmation, const QString &group, bool changeMode)
{
    Outcome outcome;
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return outcome;
    if (password != confirmation) {
        outcome.notice = Notice::Warning;
        outcome.message = 69;
        outcome.clearPasswords = true;
        return outcome;
    }
    const QByteArray stored = storedForm(password);
    // An empty hash for a non-blank password means hashing failed; nothing is written and no
    // notice is set.
    if (!password.trimmed().isEmpty() && stored.isEmpty())
        return outcome; // hashing failed: store nothing

    const QList<StoredUser> found = usersNamed(trimmedName);
    // The user counts as existing only when exactly one row matches without regard to case; with
    // none or several, the insert below runs.
    const bool exists = found.size() == 1;

    // refresh is set before the writes, so the list is refreshed even when the update or insert
    // fails, though without a notice.
    outcome.refresh = true;
    if (exists) {
        // Adding a name that already exists gives message 59 and changes nothing.
        if (!changeMode) {
            outcome.notice = Notice::Information;
            outcome.message = 59;
            outcome.refresh = false;
            return outcome;
        }
        QSqlQuery update(db_);
        update.prepare(QStringLiteral("update mfp set tingroup=?,pass=? where tinuser=?"));
        update.addBindValue(group);
        update.addBindValue(QString::fromLatin1(stored));
        update.addBindValue(found.front().name);
        if (update.exec()) {
            outcome.notice = Notice::Information;
            outcome.message = 67;
        }
        return outcome;
    }
    QSqlQuery insert(db_);
    insert.prepare(QStringLiteral("insert into mfp (tinuser,tingroup,pass) values (?,?,?)"));
    // A new user is stored under the trimmed name.
    insert.addBindValue(trimmedName);
    insert.addBindValue(group);
    insert.addBindValue(QString::fromLatin1(stored));
    if (insert.exec()) {
        outcome.notice = Notice::Information;
        outcome.message = 68;
    }
    return outcome;
}

UserAccounts::Outcome UserAccounts::checkDelete(const QString &name, const LoginSession &login) const
{
    Outcome outcome;
    outcome.notice = Notice::Warning;
    // ADMIN is checked first, then the logged-in user's own name; both comparisons are trimmed and
    // ignore case.
    if (name.trimmed().toUpper() == QLatin1String("ADMIN")) {
        outcome.message = 58;
    } else if (name.trimmed().compare(login.user.trimmed(), Qt::CaseInsensitive) == 0) {
        outcome.message = 65;
    } else {
        outcome.notice = Notice::None;
        outcome.message = 66; // ask for confirmation
    }
    return outcome;
}

void UserAccounts::remove(const QString &name)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("delete from mfp where tinuser=?"));
    // Whether a row was deleted is not reported.
    query.addBindValue(name.trimmed());
    query.exec();
}

} // namespace tintor
