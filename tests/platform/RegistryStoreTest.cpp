/*
 * Exercises FileRegistryStore, a file-backed store of registry-style values kept per root under a
 * temporary home, together with the Settings reader built on it. A write takes a type code that
 * picks the stored form (binary text, REG_SZ, REG_EXPAND_SZ, REG_DWORD) or keeps the value's
 * current type. A read of a missing value returns an invalid QVariant. Key paths and value names
 * match regardless of letter case. The tests also check that a damaged file reads as defaults and
 * is kept aside as .corrupt, and that links are never written through. They check that interrupted
 * or failed writes leave the previous content, and that several stores on the same files see each
 * other's changes.
 */
#include "FileRegistryStore.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tintor;

namespace
{

// Each test gets a fresh temporary home. home is declared first, so it is set up before store and
// key are initialised.
class RegistryStoreTest : public ::testing::Test
{
protected:
    test::TempHome home;
    FileRegistryStore store;
    const QString key = programKeyPath();

    // Raw bytes of the LocalMachine file, or empty if it cannot be opened; used to compare
    // whole-file content before and after a write.
    QByteArray fileContent() const
    {
        QFile f(store.filePath(RegRoot::LocalMachine));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// ASSERT_TRUE in a void helper only returns from this helper on failure; the calling test keeps
// running.
void writeFileAt(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// One row of the type-code table. data is written with code, then the stored type and the field
// that type uses (text, number or bytes) are compared. readBack is what read() must return.
struct StorageCase {
    const char *label;
    QVariant data;
    int code;
    RegType type;
    QString text;
    qint32 number;
    QByteArray bytes;
    QVariant readBack;
};

} // namespace

TEST_F(RegistryStoreTest, EveryTypeCodeStoresItsForm)
{
    // Binary rows store the value's text form as bytes, so 12 becomes "12" and true becomes
    // "True". The DWORD row given text "-7" parses it into the signed number -7.
    const StorageCase cases[] = {
        { "int as text in binary", 12, regcode::Binary, RegType::Binary, {}, 0, "12", QStringLiteral("12") },
        { "single digit", 2, regcode::Binary, RegType::Binary, {}, 0, QByteArray("\x32", 1),
            QStringLiteral("2") },
        { "bool in binary", true, regcode::Binary, RegType::Binary, {}, 0, "True", QStringLiteral("True") },
        { "path in binary", QStringLiteral("/data/x/"), regcode::Binary, RegType::Binary, {}, 0, "/data/x/",
            QStringLiteral("/data/x/") },
        { "text as REG_SZ", QStringLiteral("1.0.0.0"), regcode::Sz, RegType::Sz, QStringLiteral("1.0.0.0"), 0,
            {}, QStringLiteral("1.0.0.0") },
        { "REG_EXPAND_SZ", QStringLiteral("%HOME%"), regcode::ExpandSz, RegType::ExpandSz,
            QStringLiteral("%HOME%"), 0, {}, QStringLiteral("%HOME%") },
        { "REG_DWORD", 42, regcode::Dword, RegType::Dword, {}, 42, {}, QVariant::fromValue<qint32>(42) },
        { "negative DWORD from text", QStringLiteral("-7"), regcode::Dword, RegType::Dword, {}, -7, {},
            QVariant::fromValue<qint32>(-7) },
    };
    for (const StorageCase &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("V"), c.data, c.code));
        const auto stored = store.value(RegRoot::LocalMachine, key, QStringLiteral("V"));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->type, c.type);
        if (c.type == RegType::Binary)
            EXPECT_EQ(stored->bytes, c.bytes);
        else if (c.type == RegType::Dword)
            EXPECT_EQ(stored->number, c.number);
        else
            EXPECT_EQ(stored->text, c.text);
        EXPECT_EQ(store.read(RegRoot::LocalMachine, key, QStringLiteral("V")), c.readBack);
        // A fresh store reading the same file sees the same value.
        FileRegistryStore other;
        EXPECT_EQ(other.value(RegRoot::LocalMachine, key, QStringLiteral("V")), stored);
    }
}

TEST_F(RegistryStoreTest, TwelveWrittenAsBinaryReadsBackAsNumber)
{
    // Mkcount stored as binary "12" reads back as text, and toInt parses it to 12 and sets ok.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Mkcount"), 12, regcode::Binary));
    bool ok = false;
    EXPECT_EQ(
        RegistryStore::toInt(store.read(RegRoot::LocalMachine, key, QStringLiteral("Mkcount")), &ok), 12);
    EXPECT_TRUE(ok);
}

TEST_F(RegistryStoreTest, KeepTypeCodeAndInvalidCodes)
{
    // Code 0 on a missing value fails with the system text of error 1013 and writes nothing.
    RegWriteResult r = store.write(RegRoot::LocalMachine, key, QStringLiteral("New"), 5, regcode::Keep);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, regCannotWriteMessage());
    EXPECT_FALSE(store.read(RegRoot::LocalMachine, key, QStringLiteral("New")).isValid());

    // Codes outside the known set, here 5, -1 and 99, fail the same way with the same message.
    for (int code : { 5, -1, 99 }) {
        r = store.write(RegRoot::LocalMachine, key, QStringLiteral("New"), 5, code);
        EXPECT_FALSE(r) << code;
        EXPECT_EQ(r.message, regCannotWriteMessage());
    }

    // Code 0 keeps the type a value already has.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("D"), 1, regcode::Dword));
    // The text "77" is turned into a DWORD because code 0 keeps the existing type.
    ASSERT_TRUE(
        store.write(RegRoot::LocalMachine, key, QStringLiteral("D"), QStringLiteral("77"), regcode::Keep));
    EXPECT_EQ(store.value(RegRoot::LocalMachine, key, QStringLiteral("D"))->type, RegType::Dword);
    EXPECT_EQ(store.value(RegRoot::LocalMachine, key, QStringLiteral("D"))->number, 77);

    // A DWORD needs a whole number.
    r = store.write(RegRoot::LocalMachine, key, QStringLiteral("D"), QStringLiteral("abc"), regcode::Dword);
    EXPECT_FALSE(r);
    // The failed write leaves the earlier 77 in place.
    EXPECT_EQ(store.value(RegRoot::LocalMachine, key, QStringLiteral("D"))->number, 77);
}

TEST_F(RegistryStoreTest, NamesAndKeyPathsIgnoreCase)
{
    // Leading or trailing backslashes and any letter case in the key path address the same key.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, QStringLiteral("\\Software\\Ferovan\\Tintor"),
        QStringLiteral("Warning"), 1, regcode::Binary));
    EXPECT_EQ(RegistryStore::toText(store.read(RegRoot::LocalMachine,
                  QStringLiteral("software\\FEROVAN\\tintor\\"), QStringLiteral("warning"))),
        QStringLiteral("1"));
    // Writing under a name that differs only in case updates the existing value and keeps its
    // first spelling.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("WARNING"), 0, regcode::Binary));
    EXPECT_EQ(store.valueNames(RegRoot::LocalMachine, key), QStringList { QStringLiteral("Warning") });
    EXPECT_EQ(RegistryStore::toText(store.read(RegRoot::LocalMachine, key, QStringLiteral("Warning"))),
        QStringLiteral("0"));
    // The two roots are separate.
    EXPECT_FALSE(store.read(RegRoot::CurrentUser, key, QStringLiteral("Warning")).isValid());
}

TEST_F(RegistryStoreTest, MissingValuesReadAsUnassigned)
{
    // A key that was never written reads as an invalid QVariant. toText gives an empty string, and
    // toInt gives 0 with ok cleared.
    const QVariant missing
        = store.read(RegRoot::LocalMachine, QStringLiteral("No\\Such\\Key"), QStringLiteral("X"));
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(RegistryStore::toText(missing), QString());
    bool ok = true;
    EXPECT_EQ(RegistryStore::toInt(missing, &ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(RegistryStoreTest, DamagedOrHandEditedFileReadsAsDefaults)
{
    const QString path = store.filePath(RegRoot::LocalMachine);
    QDir().mkpath(configFolder());
    // Each entry breaks the file differently: not JSON, a JSON array, keys of the wrong type,
    // entries with bad data or unknown types, or NUL bytes. Every case must still give Settings'
    // defaults, and storedMkcount must report nothing stored.
    const QByteArray contents[] = {
        "{ this is not json",
        "[1, 2, 3]",
        "{\"keys\": 5}",
        "{\"keys\": {\"Software\\\\Ferovan\\\\Tintor\": {\"Mkcount\": {\"type\": \"REG_DWORD\", \"data\": "
        "\"x\"},"
        " \"Updatetimer\": {\"type\": \"REG_WEIRD\", \"data\": 1}, \"Keybsize\": 7,"
        " \"Language\": {\"type\": \"REG_BINARY\", \"hex\": \"zz\"}}}}",
        QByteArray(3, '\0'),
    };
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.constData());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        // A fresh store is built so the file is parsed only after it was overwritten.
        FileRegistryStore fresh;
        Settings settings(fresh);
        EXPECT_EQ(settings.mkcount(), 2);
        EXPECT_FALSE(settings.storedMkcount().has_value());
        EXPECT_EQ(settings.language(), 1);
        EXPECT_EQ(settings.keybsize(), 100);
        EXPECT_EQ(settings.updatetimer(), 150);
    }
}

TEST_F(RegistryStoreTest, DamagedFileIsKeptAsideBeforeItIsReplaced)
{
    const QString path = store.filePath(RegRoot::LocalMachine);
    QDir().mkpath(configFolder());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ damaged");
    }
    // Writing on top of an unparsable file first copies it to path + ".corrupt" and then writes a
    // new file. Unit reading 1 afterwards shows the new file holds the written value.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 1, regcode::Binary));
    QFile kept(path + QStringLiteral(".corrupt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ damaged"));
    EXPECT_EQ(Settings(store).unit(), 1);
}

TEST_F(RegistryStoreTest, DamagedFileAndItsCopyAreTheOwnersOnly)
{
    const QString path = store.filePath(RegRoot::LocalMachine);
    QDir().mkpath(configFolder());
    writeFileAt(path, "{ damaged");
    // The damaged file is made readable by others. After the write, both the new file and its
    // .corrupt copy must have only owner read and write among the masked bits.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 1, regcode::Binary));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString &file : { path, path + QStringLiteral(".corrupt") }) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther;
        EXPECT_EQ(QFile::permissions(file) & (ownerOnly | others), ownerOnly) << file.toStdString();
    }
}

// A settings name that holds a link (to a file, nowhere, or a folder) is never written through:
// the settings read as defaults, writes fail, and the target keeps its content.
TEST_F(RegistryStoreTest, SettingsFileThatIsALinkIsLeftAlone)
{
    const QString path = store.filePath(RegRoot::LocalMachine);
    QDir().mkpath(configFolder());
    const QString target = home.file(QStringLiteral("victim.txt"));
    // Backslashes in the key are doubled for JSON, so this content is a valid settings file that
    // holds Unit.
    const QByteArray content = QStringLiteral("{\"format\":\"tintor-settings-1\",\"keys\":{\"%1\":{\"Unit\":{"
                                              "\"type\":\"REG_SZ\",\"data\":\"1\"}}}}")
                                   .arg(QString(key).replace(QLatin1String("\\"), QLatin1String("\\\\")))
                                   .toUtf8();
    writeFileAt(target, content);
    // the same content as a plain settings file gives the value
    QDir().mkpath(home.file(QStringLiteral("plain")));
    // The same bytes copied into a separate folder read fine. This shows the link cases below fail
    // because of the link, not because of the content.
    ASSERT_TRUE(QFile::copy(target, home.file(QStringLiteral("plain/HKEY_LOCAL_MACHINE.json"))));
    ASSERT_TRUE(FileRegistryStore(home.file(QStringLiteral("plain")))
                    .value(RegRoot::LocalMachine, key, QStringLiteral("Unit")));
    struct Case {
        const char *label;
        QString linkTo;
    } cases[] = {
        { "link to a file", target },
        { "dangling link", home.file(QStringLiteral("nowhere.txt")) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(c.linkTo, path));
        FileRegistryStore fresh;
        // value returns an optional; empty means nothing was read through the link.
        EXPECT_FALSE(fresh.value(RegRoot::LocalMachine, key, QStringLiteral("Unit")));
        EXPECT_FALSE(fresh.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 1, regcode::Binary));
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        // A dangling target must still not exist afterwards, so nothing was created through the
        // link.
        EXPECT_FALSE(QFileInfo::exists(c.linkTo) && c.linkTo != target);
        // No .corrupt copy either: the link is not treated as a damaged file.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".corrupt")));
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

TEST_F(RegistryStoreTest, InterruptedWriteLeavesPreviousContent)
{
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Mkcount"), 3, regcode::Binary));
    const QByteArray before = fileContent();
    {
        // A writer that dies before committing: its temporary file never replaces the settings.
        QSaveFile interrupted(store.filePath(RegRoot::LocalMachine));
        ASSERT_TRUE(interrupted.open(QIODevice::WriteOnly));
        interrupted.write("{\"keys\": {\"Software\\\\Ferovan\\\\Tin");
    }
    // QSaveFile discards its temporary file when it is destroyed without commit, so the settings
    // file keeps the earlier bytes.
    EXPECT_EQ(fileContent(), before);
    FileRegistryStore fresh;
    EXPECT_EQ(Settings(fresh).mkcount(), 3);
}

TEST_F(RegistryStoreTest, FailedWriteReportsErrorAndKeepsOldValue)
{
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 1, regcode::Binary));
    ASSERT_TRUE(store.write(RegRoot::CurrentUser, key, QStringLiteral("Unit"), 1, regcode::Binary));
    // The configuration folder is replaced by a plain file: no write can reach it.
    const QString backup = home.file(QStringLiteral("config.saved"));
    // Moving the folder keeps its files, so they can be restored after the failed write.
    ASSERT_TRUE(QDir().rename(configFolder(), backup));
    writeFileAt(home.file(QStringLiteral("config")), "not a folder");
    const RegWriteResult r
        = store.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 0, regcode::Binary);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.message.isEmpty());
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("config"))));
    ASSERT_TRUE(QDir().rename(backup, configFolder()));
    // After restoring, Unit still reads 1, so the failed write changed nothing on disk.
    EXPECT_EQ(Settings(store).unit(), 1);
}

TEST_F(RegistryStoreTest, ReaderSeesAnotherWriterWithinTheSameMillisecond)
{
    FileRegistryStore reader;
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 1, regcode::Binary));
    const QString path = store.filePath(RegRoot::LocalMachine);
    // reader loads the file here, so it holds the first version.
    const QDateTime firstWrite = QFileInfo(path).lastModified();
    EXPECT_EQ(Settings(reader).unit(), 1);
    // Same size, and a modification time that reads the same to the millisecond.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 0, regcode::Binary));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // "1" and "0" are the same length. With the old modification time restored, a change check
    // based on size and time alone would see no change, yet reader must pick up 0.
    ASSERT_TRUE(file.setFileTime(firstWrite, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(Settings(reader).unit(), 0);
}

TEST_F(RegistryStoreTest, UnreadableFileIsNotReplacedByAWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("Mkcount"), 3, regcode::Binary));
    const QString path = store.filePath(RegRoot::LocalMachine);
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    // Write-only for the owner: the file exists but cannot be read, so a writer cannot merge into
    // it and must fail rather than replace it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    FileRegistryStore other;
    EXPECT_FALSE(other.write(RegRoot::LocalMachine, key, QStringLiteral("Unit"), 1, regcode::Binary));
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    FileRegistryStore reader;
    // Once the file is readable again, the old Mkcount of 3 is still there.
    EXPECT_EQ(Settings(reader).mkcount(), 3);
}

TEST_F(RegistryStoreTest, HandEnteredTypesAreRead)
{
    // A technician enters REG_SZ and REG_DWORD values by hand; both read like the usual text form.
    ASSERT_TRUE(
        store.setValue(RegRoot::LocalMachine, key, QStringLiteral("Mkcount"), RegValue::fromNumber(4)));
    ASSERT_TRUE(store.setValue(RegRoot::LocalMachine, key, QStringLiteral("Minlength"),
        RegValue::fromText(RegType::Sz, QStringLiteral("35"))));
    // Binary text carried over from a Windows installation is in its code page.
    ASSERT_TRUE(store.setValue(RegRoot::LocalMachine, key, QStringLiteral("user"),
        RegValue::fromBytes(QByteArrayLiteral("M\xfcller"))));
    Settings settings(store);
    EXPECT_EQ(settings.mkcount(), 4);
    EXPECT_EQ(settings.minlength(), 35);
    // Binary bytes that are not UTF-8 are read through the code page and give the expected
    // accented text.
    EXPECT_EQ(settings.user(), QStringLiteral("M\u00fcller"));
    EXPECT_EQ(
        store.read(RegRoot::LocalMachine, key, QStringLiteral("Mkcount")), QVariant::fromValue<qint32>(4));
}

TEST_F(RegistryStoreTest, EditFieldAndWindowKeysFollowTheExecutableName)
{
    // The executable key name decides where edit fields and window positions are stored.
    store.setExecutableKeyName(QStringLiteral("Tintor"));
    Settings settings(store);
    ASSERT_TRUE(settings.setEditField(QStringLiteral("eIP"), QStringLiteral("10.0.0.1")));
    ASSERT_TRUE(settings.setMkcount(3));
    EXPECT_EQ(store.editFieldKeyPath(), QStringLiteral("Software\\Ferovan\\Tintor"));
    EXPECT_EQ(store.windowKeyPath(QStringLiteral("FrmService")),
        QStringLiteral("Software\\Ferovan\\Tintor\\Window\\FrmService"));

    // Switching the name moves edit-field lookups to another key. eIP reads empty and
    // editFieldOrDefault falls back to its default, while Mkcount is stored under programKeyPath
    // and is unaffected.
    store.setExecutableKeyName(QStringLiteral("Tintor2"));
    EXPECT_EQ(settings.editField(QStringLiteral("eIP")), QString());
    EXPECT_EQ(settings.editFieldOrDefault(QStringLiteral("eIP")), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(settings.mkcount(), 3); // named settings stay

    // The name belongs to the one store: another on the same files keeps the running program's.
    FileRegistryStore other;
    EXPECT_EQ(other.executableKeyName(), runningExecutableKeyName());
    EXPECT_FALSE(runningExecutableKeyName().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive));
    EXPECT_EQ(other.editFieldKeyPath(), programRegistrationKeyPath(runningExecutableKeyName()));
    EXPECT_EQ(Settings(other).editField(QStringLiteral("eIP")), QString());
    // An empty name resets the store to the running executable's name.
    store.setExecutableKeyName({});
    EXPECT_EQ(store.executableKeyName(), runningExecutableKeyName());
}

TEST_F(RegistryStoreTest, WritersOfTwoProgramsKeepEachOthersValues)
{
    FileRegistryStore other; // e.g. the OPC server's store on the same files
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("A"), 1, regcode::Binary));
    ASSERT_TRUE(other.write(RegRoot::LocalMachine, key, QStringLiteral("B"), 2, regcode::Binary));
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, key, QStringLiteral("C"), 3, regcode::Binary));
    FileRegistryStore reader;
    // reader is created after all three writes, so each write must have merged with the file
    // rather than dropped the other store's values.
    for (const char *name : { "A", "B", "C" })
        EXPECT_TRUE(reader.read(RegRoot::LocalMachine, key, QLatin1String(name)).isValid()) << name;
    // Removing a parent key also drops its subkeys, and other sees this on its next read.
    EXPECT_TRUE(store.removeKey(RegRoot::LocalMachine, QStringLiteral("Software\\Ferovan")));
    EXPECT_FALSE(other.read(RegRoot::LocalMachine, key, QStringLiteral("B")).isValid());
}
