/*
 * Holds the state of the users tab for the screen: the user names read from UserAccounts, the
 * selected index and the EditArea flags that the screen mirrors onto its widgets. Each action asks
 * UserAccounts first (beginChange, save, checkDelete, remove) and shows the resulting message
 * through the context's dialogs. After a save that asks for it and after a delete, refresh reloads
 * the names, selects the first one and empties the edit area.
 */
#include "UsersPage.h"

#include "LanguageTexts.h"
#include "OperatorDialogs.h"

namespace tintor
{

UsersPage::UsersPage(const ProgramContext &context, UserAccounts &accounts, const LoginSession &login)
    : context_(context)
    , accounts_(accounts)
    , login_(login)
{
}

void UsersPage::enter()
{
    refresh();
}

void UsersPage::refresh()
{
    users_ = accounts_.userNames();
    // The first user is selected whenever there is one; an empty list selects nothing (-1).
    selected_ = users_.isEmpty() ? -1 : 0;
    resetEditArea();
}

void UsersPage::resetEditArea()
{
    edit_ = EditArea {};
}

QString UsersPage::selectedUser() const
{
    // No selection or a stale index gives an empty name, which the account calls receive as "no
    // user".
    return selected_ >= 0 && selected_ < users_.size() ? users_[selected_] : QString();
}

void UsersPage::select(int row)
{
    // Any row outside the list, such as -1 from a cleared list widget, means no selection.
    selected_ = row >= 0 && row < users_.size() ? row : -1;
}

bool UsersPage::changeEnabled() const
{
    return UserAccounts::canChange(selectedUser(), login_);
}

void UsersPage::newUser()
{
    edit_ = EditArea {};
    edit_.enabled = true;
    edit_.userFieldVisible = true;
    // A new user is offered the "User" group until another is chosen.
    edit_.group = QStringLiteral("User");
}

bool UsersPage::change()
{
    const UserAccounts::ChangeSetup setup = accounts_.beginChange(selectedUser(), login_);
    // A non-zero warning is shown as an error and the edit area stays as it was.
    if (setup.warning != 0) {
        context_.dialogs.error(context_.message(setup.warning));
        return false;
    }
    edit_ = EditArea {};
    edit_.enabled = true;
    edit_.userFieldVisible = true;
    edit_.changeMode = true;
    edit_.groupLocked = setup.groupLocked;
    edit_.group = setup.group;
    edit_.name = selectedUser();
    return true;
}

UsersPage::SaveResult UsersPage::ok(
    const QString &name, const QString &password, const QString &confirmation, const QString &group)
{
    SaveResult result;
    const QString trimmed = name.trimmed();
    // Nothing happens without an open edit area or with a blank name; the result then reports
    // neither a save nor cleared passwords.
    if (!edit_.enabled || trimmed.isEmpty())
        return result;
    // "Admin" in any letter case selects the administrator group; every other text is stored as
    // "User".
    const QString chosenGroup = group.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("Admin")
        : QStringLiteral("User");
    // The duplicate check runs only for a new user whose two passwords match; differing passwords
    // go straight on to save.
    if (!edit_.changeMode && password == confirmation) {
        // A name that exists in any letter case, or the service account's, is not added again.
        bool exists = trimmed.toUpper() == QLatin1String("SERVICE");
        for (const QString &user : accounts_.userNames())
            exists = exists || user.trimmed().toUpper() == trimmed.toUpper();
        if (exists) {
            context_.dialogs.information(context_.message(59));
            return result;
        }
    }
    // Changing an entry named "SERVICE" in any letter case is ignored without a message.
    if (edit_.changeMode && trimmed.toUpper() == QLatin1String("SERVICE"))
        return result;
    // A locked group list keeps the stored group.
    const QString savedGroup = edit_.changeMode && edit_.groupLocked ? edit_.group : chosenGroup;
    const UserAccounts::Outcome outcome
        = accounts_.save(trimmed, password, confirmation, savedGroup, edit_.changeMode);
    if (outcome.notice == UserAccounts::Notice::Warning)
        context_.dialogs.error(context_.message(outcome.message));
    else if (outcome.notice == UserAccounts::Notice::Information)
        context_.dialogs.information(context_.message(outcome.message));
    result.clearPasswords = outcome.clearPasswords;
    // Only a refreshing outcome carrying message 67 or 68 counts as saved; the screen refills its
    // list only then.
    result.saved = outcome.refresh && (outcome.message == 67 || outcome.message == 68);
    if (outcome.refresh)
        refresh();
    return result;
}

bool UsersPage::remove()
{
    const QString name = selectedUser();
    // Without a selection or administrator rights nothing is asked and nothing is shown.
    if (name.isEmpty() || !login_.isAdministrator())
        return false;
    const UserAccounts::Outcome check = accounts_.checkDelete(name, login_);
    if (check.notice == UserAccounts::Notice::Warning) {
        context_.dialogs.error(context_.message(check.message));
        return false;
    }
    // The confirmation text is the message that checkDelete returned.
    if (!context_.dialogs.confirm(context_.message(check.message)))
        return false;
    accounts_.remove(name);
    refresh();
    return true;
}

} // namespace tintor
