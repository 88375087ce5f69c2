/*
 * Checks UserAccounts logins and account edits against an in-memory SQL table named mfp, which
 * holds user, pass and group columns. The fixture fills the table with scrambled passwords, as an
 * earlier installation stored them, and gives UserAccounts a hash for the service account. It then
 * builds UserAccounts from the database, a scrambler, a hasher and that hash. The tests cover the
 * case rules for names and passwords, replacing a scramble with a hash at login, damaged
 * scrambles, case folding beyond ASCII, and the add, change and delete outcomes. They also cover
 * the service password kept in LoginSettings.
 */
#include "UserAccounts.h"

#include "FileRegistryStore.h"
#include "LoginSettings.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "RandomSource.h"
#include "Settings.h"
#include "TestSupport.h"
#include "tests/common/MemoryDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// The scrambler that writes the fixture rows and the scrambler given to UserAccounts use this same
// key, so the stored scrambles can be read back. The damaged-password test also uses the key to
// pick a byte to remove.
const QByteArray key("Zq7+/Kd3Xb9LmW0e");

class UserAccountsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // memory_ provides an already open connection. The table creation below does not check its
        // own result, so this assert is the only guard.
        ASSERT_TRUE(db_.isOpen());
        QSqlQuery(db_).exec(QStringLiteral(
            "create table mfp (tinuser varchar(30), pass varchar(128), tingroup varchar(10))"));
        SystemRandomSource random;
        const PasswordScrambler scrambler(key);
        // Rows as an earlier installation stored them: scrambled passwords.
        addRow(QStringLiteral("ADMIN"), scrambler.Scramble("Secret", random), QStringLiteral("Admin"));
        addRow(QStringLiteral("Operator"), scrambler.Scramble("op", random), QStringLiteral("User"));
        // Guest's pass column is empty, and an empty password logs in while any other is refused.
        addRow(QStringLiteral("Guest"), "", QStringLiteral("User"));
        // The service password is handed over as a hash, not stored as a row. userNames later
        // counts four names, so the service account is not among them.
        serviceHash_ = hasher_.hash("Service-1");
        accounts_ = std::make_unique<UserAccounts>(db_, PasswordScrambler(key), hasher_, serviceHash_);
    }
    void TearDown() override { accounts_.reset(); }
    void addRow(const QString &user, const QByteArray &pass, const QString &group)
    {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("insert into mfp (tinuser,pass,tingroup) values (?,?,?)"));
        q.addBindValue(user);
        // The scrambled bytes are stored as Latin-1 text, and storedPass converts them back the
        // same way, so each byte maps to one character in both directions.
        q.addBindValue(QString::fromLatin1(pass));
        q.addBindValue(group);
        ASSERT_TRUE(q.exec());
    }
    QByteArray storedPass(const QString &user)
    {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("select pass from mfp where tinuser=?"));
        q.addBindValue(user);
        return q.exec() && q.next() ? q.value(0).toString().toLatin1() : QByteArray("<none>");
    }

    test::MemoryDatabase memory_;
    QSqlDatabase &db_ = memory_.db;
    // Every hash in these tests is made at minimum cost, including serviceHash_.
    PasswordHash hasher_ { PasswordHash::Cost::Minimum };
    QByteArray serviceHash_;
    std::unique_ptr<UserAccounts> accounts_;
};

} // namespace

// Names match without regard to case, and passwords match exactly, so a trailing space or a change
// of case fails. On success the returned user is the name as typed, not as stored. The service
// account reports the group Service.
TEST_F(UserAccountsTest, LoginNamesIgnoreCasePasswordsDoNot)
{
    struct Case {
        const char *user;
        const char *password;
        bool ok;
        const char *group;
    };
    const Case cases[] = {
        { "admin", "Secret", true, "Admin" },
        { "Admin", "Secret", true, "Admin" },
        { "ADMIN", "Secret", true, "Admin" },
        { "ADMIN", "secret", false, "" },
        { "ADMIN", "Secret ", false, "" },
        { "operator", "op", true, "User" },
        { "Guest", "", true, "User" },
        { "Guest", "x", false, "" },
        { "nobody", "", false, "" },
        { "service", "Service-1", true, "Service" },
        { "SERVICE", "service-1", false, "" },
        { "O'Brien", "x", false, "" },
    };
    for (const Case &c : cases) {
        const auto result = accounts_->check(QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        EXPECT_EQ(result.ok, c.ok) << c.user << " / " << c.password;
        if (c.ok) {
            EXPECT_EQ(result.user, QString::fromLatin1(c.user)) << "the user as typed";
            EXPECT_EQ(result.group, QString::fromLatin1(c.group));
        }
    }
}

// A scrambled value turns into a hash only after a successful login. A wrong password leaves it
// scrambled. Later logins check against the hash with the same case rules, and an empty stored
// password is never hashed.
TEST_F(UserAccountsTest, ScrambledPasswordIsReplacedByHashAtNextLogin)
{
    EXPECT_FALSE(PasswordHash::isHash(storedPass(QStringLiteral("ADMIN"))));
    EXPECT_FALSE(accounts_->check(QStringLiteral("admin"), QStringLiteral("wrong")).ok);
    EXPECT_FALSE(PasswordHash::isHash(storedPass(QStringLiteral("ADMIN"))))
        << "a failed login changes nothing";

    EXPECT_TRUE(accounts_->check(QStringLiteral("admin"), QStringLiteral("Secret")).ok);
    EXPECT_TRUE(PasswordHash::isHash(storedPass(QStringLiteral("ADMIN"))));
    EXPECT_TRUE(accounts_->check(QStringLiteral("ADMIN"), QStringLiteral("Secret")).ok);
    EXPECT_FALSE(accounts_->check(QStringLiteral("ADMIN"), QStringLiteral("SECRET")).ok);
    EXPECT_EQ(storedPass(QStringLiteral("Guest")), QByteArray()) << "no password stays no password";
    EXPECT_TRUE(accounts_->check(QStringLiteral("guest"), QString()).ok);
    EXPECT_EQ(storedPass(QStringLiteral("Guest")), QByteArray());
}

TEST_F(UserAccountsTest, DamagedScrambledPasswordNeverMatches)
{
    SystemRandomSource random;
    QByteArray scrambled = PasswordScrambler(key).Scramble("abc", random);
    // Removes the first scrambled byte that also occurs in the key, so the row is one character
    // short of a valid scramble. Both the real password and a one-byte guess must be refused.
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        if (key.contains(scrambled[i])) {
            scrambled.remove(i, 1);
            break;
        }
    addRow(QStringLiteral("Damaged"), scrambled, QStringLiteral("User"));
    EXPECT_FALSE(accounts_->check(QStringLiteral("damaged"), QStringLiteral("abc")).ok);
    EXPECT_FALSE(accounts_->check(QStringLiteral("damaged"), QStringLiteral("\x01")).ok);
}

// Case folding covers letters beyond ASCII, so ü and Ü name the same user.
TEST_F(UserAccountsTest, NamesBeyondAsciiIgnoreCaseToo)
{
    SystemRandomSource random;
    addRow(
        QStringLiteral("J\u00fcrgen"), PasswordScrambler(key).Scramble("jg", random), QStringLiteral("User"));
    for (const QString &typed :
        { QStringLiteral("J\u00fcrgen"), QStringLiteral("J\u00dcRGEN"), QStringLiteral("j\u00fcrgen") })
        EXPECT_TRUE(accounts_->check(typed, QStringLiteral("jg")).ok) << typed.toStdString();

    // The same user in another case exists already, and change mode changes it in place.
    EXPECT_EQ(accounts_
                  ->save(QStringLiteral("J\u00dcRGEN"), QStringLiteral("n"), QStringLiteral("n"),
                      QStringLiteral("User"), false)
                  .message,
        59);
    // With change mode on, the same name in another case updates the existing row. The list still
    // holds one entry under the stored spelling and four names in all, and the new password and
    // the Admin group take effect.
    EXPECT_EQ(accounts_
                  ->save(QStringLiteral("J\u00dcRGEN"), QStringLiteral("n"), QStringLiteral("n"),
                      QStringLiteral("Admin"), true)
                  .message,
        67);
    EXPECT_EQ(accounts_->userNames().count(QStringLiteral("J\u00fcrgen")), 1);
    EXPECT_EQ(accounts_->userNames().size(), 4);
    const auto login = accounts_->check(QStringLiteral("j\u00fcrgen"), QStringLiteral("n"));
    EXPECT_TRUE(login.ok);
    EXPECT_EQ(login.group, QStringLiteral("Admin"));
}

// Runs one user through the users page: a mismatched confirmation, adding, adding again, changing,
// and deleting. Each step is checked by the message number and notice that save or checkDelete
// returns.
TEST_F(UserAccountsTest, UsersPageAddChangeDelete)
{
    LoginSession admin { QStringLiteral("admin"), QStringLiteral("Admin") };
    LoginSession operatorLogin { QStringLiteral("Operator"), QStringLiteral("User") };
    using Notice = UserAccounts::Notice;

    // Mismatched confirmation: warning 69, fields cleared, nothing stored.
    auto outcome = accounts_->save(
        QStringLiteral("Anna"), QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("User"), false);
    EXPECT_EQ(outcome.message, 69);
    EXPECT_TRUE(outcome.clearPasswords);
    EXPECT_FALSE(accounts_->userNames().contains(QStringLiteral("Anna")));

    outcome = accounts_->save(
        QStringLiteral(" Anna "), QStringLiteral("a1"), QStringLiteral("a1"), QStringLiteral("User"), false);
    EXPECT_EQ(outcome.notice, Notice::Information);
    EXPECT_EQ(outcome.message, 68);
    EXPECT_TRUE(PasswordHash::isHash(storedPass(QStringLiteral("Anna"))));
    EXPECT_TRUE(accounts_->check(QStringLiteral("ANNA"), QStringLiteral("a1")).ok);

    // Adding an existing name in another case: message 59, nothing changes.
    outcome = accounts_->save(
        QStringLiteral("anna"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("Admin"), false);
    EXPECT_EQ(outcome.message, 59);
    EXPECT_TRUE(accounts_->check(QStringLiteral("anna"), QStringLiteral("a1")).ok);

    // Change mode: group and password.
    outcome = accounts_->save(
        QStringLiteral("anna"), QStringLiteral("b2"), QStringLiteral("b2"), QStringLiteral("Admin"), true);
    EXPECT_EQ(outcome.message, 67);
    const auto login = accounts_->check(QStringLiteral("Anna"), QStringLiteral("b2"));
    EXPECT_TRUE(login.ok);
    EXPECT_EQ(login.group, QStringLiteral("Admin"));

    // Nothing without a name; apostrophes are data, not SQL.
    EXPECT_EQ(
        accounts_->save(QStringLiteral("  "), QString(), QString(), QStringLiteral("User"), false).message,
        0);
    EXPECT_EQ(accounts_
                  ->save(QStringLiteral("O'Neil"), QStringLiteral("x"), QStringLiteral("x"),
                      QStringLiteral("User"), false)
                  .message,
        68);
    EXPECT_TRUE(accounts_->check(QStringLiteral("o'neil"), QStringLiteral("x")).ok);

    // Every character of a new password counts, beyond Latin-1 too.
    EXPECT_EQ(accounts_
                  ->save(QStringLiteral("Zoe"), QStringLiteral("p\u20ac\u015c"),
                      QStringLiteral("p\u20ac\u015c"), QStringLiteral("User"), false)
                  .message,
        68);
    EXPECT_TRUE(accounts_->check(QStringLiteral("zoe"), QStringLiteral("p\u20ac\u015c")).ok);
    // Question marks are what a Latin-1 conversion gives for characters it cannot hold. This
    // password fails, which shows that the characters beyond Latin-1 take part in the stored hash.
    EXPECT_FALSE(accounts_->check(QStringLiteral("zoe"), QStringLiteral("p??")).ok);

    // Delete rules.
    EXPECT_EQ(accounts_->checkDelete(QStringLiteral(" admin "), admin).message, 58);
    EXPECT_EQ(accounts_->checkDelete(QStringLiteral("Operator"), operatorLogin).message, 65);
    // For an ordinary user under an Admin session the result is message 66 with no notice. The row
    // goes away only when remove is called.
    const auto ask = accounts_->checkDelete(QStringLiteral("Anna"), admin);
    EXPECT_EQ(ask.notice, Notice::None);
    EXPECT_EQ(ask.message, 66);
    accounts_->remove(QStringLiteral("Anna"));
    EXPECT_FALSE(accounts_->userNames().contains(QStringLiteral("Anna")));
}

// canChange is static: an Admin or Service session may change any user, and a User session only
// its own account. beginChange with no name gives warning 64. The group is locked when an admin
// edits ADMIN or a user edits itself, and unlocked when an admin edits another user.
TEST_F(UserAccountsTest, ChangeRights)
{
    const LoginSession admin { QStringLiteral("x"), QStringLiteral("Admin") };
    const LoginSession service { QStringLiteral("service"), QStringLiteral("Service") };
    const LoginSession user { QStringLiteral("Operator"), QStringLiteral("User") };
    EXPECT_TRUE(UserAccounts::canChange(QStringLiteral("Guest"), admin));
    EXPECT_TRUE(UserAccounts::canChange(QStringLiteral("Guest"), service));
    EXPECT_TRUE(UserAccounts::canChange(QStringLiteral("Operator"), user));
    EXPECT_FALSE(UserAccounts::canChange(QStringLiteral("Guest"), user));

    EXPECT_EQ(accounts_->beginChange(QString(), admin).warning, 64);
    auto setup = accounts_->beginChange(QStringLiteral("ADMIN"), admin);
    EXPECT_TRUE(setup.groupLocked);
    EXPECT_EQ(setup.group, QStringLiteral("Admin"));
    setup = accounts_->beginChange(QStringLiteral("Guest"), admin);
    EXPECT_FALSE(setup.groupLocked);
    EXPECT_EQ(setup.group, QStringLiteral("User"));
    EXPECT_TRUE(accounts_->beginChange(QStringLiteral("Operator"), user).groupLocked);
}

TEST(LoginSettings, ServicePasswordIsAStoredHashWithABuiltInDefault)
{
    tintor::test::TempHome home;
    FileRegistryStore store;
    Settings settings(store);
    // Fresh settings already yield a valid scramble key and a stored service hash that accepts the
    // built-in default password.
    EXPECT_TRUE(PasswordScrambler(loginsettings::scrambleKey(settings)).keyIsValid());
    EXPECT_TRUE(PasswordHash::isHash(loginsettings::servicePasswordHash(settings)));
    EXPECT_TRUE(MakeUserAccounts(settings, QSqlDatabase())
                    .check(QStringLiteral("Service"), QStringLiteral("Tintor-Service"))
                    .ok);

    ASSERT_TRUE(loginsettings::setServicePassword(settings, QStringLiteral("Neu-123")));
    EXPECT_TRUE(PasswordHash::isHash(settings.text(QStringLiteral("Servicepass")).toLatin1()));
    // The Servicepass text must be a hash and must not contain the plain new password.
    EXPECT_FALSE(settings.text(QStringLiteral("Servicepass")).contains(QStringLiteral("Neu-123")));
    auto accounts = MakeUserAccounts(settings, QSqlDatabase());
    EXPECT_TRUE(accounts.check(QStringLiteral("SERVICE"), QStringLiteral("Neu-123")).ok);
    // Once a new password is set, the old default no longer logs in.
    EXPECT_FALSE(accounts.check(QStringLiteral("SERVICE"), QStringLiteral("Tintor-Service")).ok);
    // Without a database only the service account can log in.
    EXPECT_FALSE(accounts.check(QStringLiteral("admin"), QString()).ok);
}
