#pragma once

#include "ProgramContext.h"
#include "LoginSession.h"
#include "UserAccounts.h"

#include <QString>
#include <QStringList>

namespace tintor
{

// The users page of the configuration: the list of the users of mfp and the edit area to add
// one, change one or delete one, with the rights of the logged-in group. Messages go to the
// operator dialogs. The built-in service account is not a row of the table and cannot be added,
// changed or deleted here.
class UsersPage
{
public:
    struct EditArea {
        bool enabled = false;
        bool userFieldVisible = false;
        bool changeMode = false;
        bool groupLocked = false;
        QString name;
        QString group; // "Admin" or "User"
    };

    UsersPage(const ProgramContext &context, UserAccounts &accounts, const LoginSession &login);

    // Entering the page or showing the screen: fills the list, selects the first user and resets
    // the edit area.
    void enter();
    const QStringList &users() const { return users_; }
    int selected() const { return selected_; }
    QString selectedUser() const;
    void select(int row);

    bool changeEnabled() const;
    bool newAndDeleteEnabled() const { return login_.isAdministrator(); }
    const EditArea &editArea() const { return edit_; }

    void newUser();
    // False (message 64 shown) without a selected user.
    bool change();
    struct SaveResult {
        bool saved = false;
        bool clearPasswords = false; // the passwords differed: empty both, focus the password
    };
    // "OK" of the edit area.
    SaveResult ok(
        const QString &name, const QString &password, const QString &confirmation, const QString &group);
    // "Delete" of the selected user; true when it was deleted.
    bool remove();

private:
    void resetEditArea();
    void refresh();

    ProgramContext context_;
    UserAccounts &accounts_;
    const LoginSession &login_;
    QStringList users_;
    int selected_ = -1;
    EditArea edit_;
};

} // namespace tintor
