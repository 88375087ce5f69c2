/*
 * Tests the users page logic against UserAccounts over the mfp table of the test configuration
 * database, without any widgets. The fixture inserts ADMIN in the Admin group and Jürgen in the
 * User group, logs in as SERVICE, and calls `enter()` to load the list. A test starts an edit with
 * `newUser()` or `change()`, finishes it with `ok(name, password, repeat, group)`, and reads the
 * outcome from the result, the table and the recorded dialogs. UserAccounts also knows a service
 * account through the hash given at construction, outside the table.
 */
#include "UsersPage.h"

#include "ConfigTestSupport.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::RecordingDialogs;

namespace
{

class UsersPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::loadEnglishMessages(home.ctx.texts);
        // Both rows are written before `enter()`, because that call reads the list the tests start
        // from.
        addUser(QStringLiteral("ADMIN"), QStringLiteral("Admin"));
        addUser(QStringLiteral("Jürgen"), QStringLiteral("User"));
        login.user = QStringLiteral("SERVICE");
        login.group = QStringLiteral("Service");
        page.enter();
    }
    void addUser(const QString &name, const QString &group)
    {
        // Rows are inserted straight into the table with an empty second column, bypassing
        // UserAccounts.
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into mfp values (?,'',?)"));
        insert.addBindValue(name);
        insert.addBindValue(group);
        insert.exec();
    }
    QString groupOf(const QString &name)
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select tingroup from mfp where tinuser=?"));
        query.addBindValue(name);
        // Returns an empty string when the query fails or no row matches.
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }
    // These prefixes match how RecordingDialogs logs an information or an error message.
    QString info(int message) { return QStringLiteral("info: ") + home.ctx.texts.message(message); }
    QString warning(int message) { return QStringLiteral("error: ") + home.ctx.texts.message(message); }

    test::ConfigHome home;
    QSqlDatabase db = test::configDatabase();
    PasswordHash hasher { PasswordHash::Cost::Minimum };
    UserAccounts accounts { db, PasswordScrambler("Zq6+/Af4Rf2RxW6p"), hasher, hasher.hash("Service-1") };
    LoginSession login;
    UsersPage page { home.ctx, accounts, login };
    RecordingDialogs &dialogs = home.ctx.dialogs;
};

} // namespace

TEST_F(UsersPageTest, ListsUsersAndSelectsTheFirst)
{
    // After `enter()` the first user is selected and the edit area stays closed until New or
    // Change is used.
    EXPECT_EQ(page.users(), (QStringList { QStringLiteral("ADMIN"), QStringLiteral("Jürgen") }));
    EXPECT_EQ(page.selectedUser(), QStringLiteral("ADMIN"));
    EXPECT_FALSE(page.editArea().enabled);
    EXPECT_FALSE(page.editArea().userFieldVisible);
    EXPECT_TRUE(page.changeEnabled());
    EXPECT_TRUE(page.newAndDeleteEnabled());
}

TEST_F(UsersPageTest, NewUserIsAddedWithAHashedPasswordAndLogsIn)
{
    page.newUser();
    EXPECT_TRUE(page.editArea().enabled);
    EXPECT_EQ(page.editArea().group, QStringLiteral("User"));
    // The name "  Maria " is trimmed before saving.
    const auto result = page.ok(
        QStringLiteral("  Maria "), QStringLiteral("pw1"), QStringLiteral("pw1"), QStringLiteral("Admin"));
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(dialogs.shown, QStringList { info(68) });
    EXPECT_TRUE(page.users().contains(QStringLiteral("Maria")));
    EXPECT_EQ(groupOf(QStringLiteral("Maria")), QStringLiteral("Admin"));
    // The login check accepts "MARIA" and rejects "PW1": the name is matched in any case, the
    // password only exactly.
    EXPECT_TRUE(accounts.check(QStringLiteral("MARIA"), QStringLiteral("pw1")).ok);
    EXPECT_FALSE(accounts.check(QStringLiteral("maria"), QStringLiteral("PW1")).ok);
    EXPECT_FALSE(page.editArea().enabled);
}

TEST_F(UsersPageTest, ExistingNameInAnyCaseIsRefused)
{
    // Each spelling is refused with message 59: names that differ only in case or a trailing
    // space, and the service account name. The list stays at two.
    for (const char *name : { "admin", "JÜRGEN", "jürgen ", "service", "Service" }) {
        dialogs.shown.clear();
        page.newUser();
        const auto result = page.ok(QString::fromUtf8(name), QString(), QString(), QStringLiteral("User"));
        EXPECT_FALSE(result.saved) << name;
        EXPECT_EQ(dialogs.shown, QStringList { info(59) }) << name;
    }
    EXPECT_EQ(page.users().size(), 2);
}

TEST_F(UsersPageTest, DifferentPasswordsClearBothFields)
{
    page.newUser();
    const auto result
        = page.ok(QStringLiteral("Maria"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("User"));
    // Mismatched passwords clear both fields and show error 69, but the edit stays open.
    EXPECT_TRUE(result.clearPasswords);
    EXPECT_EQ(dialogs.shown, QStringList { warning(69) });
    EXPECT_EQ(page.users().size(), 2);
    EXPECT_TRUE(page.editArea().enabled); // still editing
}

TEST_F(UsersPageTest, NothingHappensWithoutAName)
{
    page.newUser();
    // A name that is blank after trimming is ignored without any message.
    EXPECT_FALSE(page.ok(QStringLiteral("   "), QString(), QString(), QStringLiteral("User")).saved);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(UsersPageTest, ChangeNeedsASelectionAndKeepsAdminsGroup)
{
    // With nothing selected, `change()` fails with error 64.
    page.select(-1);
    EXPECT_FALSE(page.change());
    EXPECT_EQ(dialogs.shown, QStringList { warning(64) });

    page.select(0); // ADMIN: its group cannot be changed
    ASSERT_TRUE(page.change());
    EXPECT_TRUE(page.editArea().groupLocked);
    EXPECT_EQ(page.editArea().group, QStringLiteral("Admin"));
    dialogs.shown.clear();
    // The "User" group passed here is ignored for ADMIN while its password changes. Jürgen's group
    // can be changed.
    page.ok(QStringLiteral("ADMIN"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("User"));
    EXPECT_EQ(dialogs.shown, QStringList { info(67) });
    EXPECT_EQ(groupOf(QStringLiteral("ADMIN")), QStringLiteral("Admin"));
    EXPECT_TRUE(accounts.check(QStringLiteral("admin"), QStringLiteral("new")).ok);

    page.select(1);
    ASSERT_TRUE(page.change());
    EXPECT_FALSE(page.editArea().groupLocked);
    page.ok(QStringLiteral("Jürgen"), QString(), QString(), QStringLiteral("Admin"));
    EXPECT_EQ(groupOf(QStringLiteral("Jürgen")), QStringLiteral("Admin"));
}

TEST_F(UsersPageTest, AUserMayChangeOnlyHimselfAndNotHisGroup)
{
    // The login name "jürgen" matches the row "Jürgen" in any case. A User may only change his own
    // row, cannot change his group, and cannot delete.
    login.user = QStringLiteral("jürgen");
    login.group = QStringLiteral("User");
    page.enter();
    EXPECT_FALSE(page.newAndDeleteEnabled());
    page.select(0);
    EXPECT_FALSE(page.changeEnabled());
    page.select(1);
    EXPECT_TRUE(page.changeEnabled());
    ASSERT_TRUE(page.change());
    EXPECT_TRUE(page.editArea().groupLocked);
    page.ok(QStringLiteral("Jürgen"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("Admin"));
    EXPECT_EQ(groupOf(QStringLiteral("Jürgen")), QStringLiteral("User"));
    EXPECT_FALSE(page.remove());
}

TEST_F(UsersPageTest, DeleteRules)
{
    // Deleting ADMIN is refused with error 58. Deleting oneself (JÜRGEN) is refused with error 65.
    // Otherwise question 66 decides: "no" keeps the row, "yes" removes it.
    page.select(0);
    EXPECT_FALSE(page.remove());
    EXPECT_EQ(dialogs.shown, QStringList { warning(58) });

    login.user = QStringLiteral("JÜRGEN");
    login.group = QStringLiteral("Admin");
    page.select(1);
    dialogs.shown.clear();
    EXPECT_FALSE(page.remove());
    EXPECT_EQ(dialogs.shown, QStringList { warning(65) });

    login.user = QStringLiteral("SERVICE");
    dialogs.shown.clear();
    dialogs.answer = false;
    EXPECT_FALSE(page.remove());
    EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("confirm: ") + home.ctx.texts.message(66) });
    dialogs.answer = true;
    EXPECT_TRUE(page.remove());
    EXPECT_EQ(page.users(), QStringList { QStringLiteral("ADMIN") });
}

TEST_F(UsersPageTest, ServiceAccountIsNotAUserOfTheTable)
{
    // The service password is checked against the hash given to UserAccounts. Adding SERVICE is
    // refused, so no row with that name appears and the new password is not accepted.
    EXPECT_TRUE(accounts.check(QStringLiteral("service"), QStringLiteral("Service-1")).ok);
    page.newUser();
    page.ok(
        QStringLiteral("SERVICE"), QStringLiteral("mine"), QStringLiteral("mine"), QStringLiteral("Admin"));
    EXPECT_FALSE(page.users().contains(QStringLiteral("SERVICE"), Qt::CaseInsensitive));
    EXPECT_FALSE(accounts.check(QStringLiteral("service"), QStringLiteral("mine")).ok);
}
