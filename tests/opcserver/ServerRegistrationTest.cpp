/*
 * Unit tests of the server's start-up helpers against a FileRegistryStore in a temporary home.
 * They cover how command-line words map to a start word, which keys registration writes, that
 * unregistration restores the store exactly, the program folder and version values, and the
 * instance name taken from a pipe name. The store's machine-wide file is read as JSON before and
 * after, so any leftover or lost entry shows as a difference.
 */
#include "FileRegistryStore.h"
#include "OpcServerIdentity.h"
#include "ServerStart.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace opcserver;
using tintor::RegRoot;

namespace
{

TEST(ServerStartWord, ReadsTheCommandLineWords)
{
    // Register and unregister words match in any case, with a slash, a dash or no prefix, but only
    // as whole words; the first recognised word decides, so -Embedding wins over a later --help.
    const std::vector<std::pair<QStringList, StartWord>> cases {
        { {}, StartWord::Normal },
        { { "REGSERVER" }, StartWord::RegServer },
        { { "/RegServer" }, StartWord::RegServer },
        { { "-unregserver" }, StartWord::UnregServer },
        { { "UNREGSERVER" }, StartWord::UnregServer },
        { { "-Embedding" }, StartWord::Embedding },
        { { "/AUTOMATION" }, StartWord::Automation },
        { { "--verbose" }, StartWord::Normal },
        { { "REGSERVERX" }, StartWord::Normal },
        { { "--help" }, StartWord::Help },
        { { "--version" }, StartWord::Version },
        { { "-Embedding", "--help" }, StartWord::Embedding },
        // Only the two long options are answered; other spellings are words like any other.
        { { "/help" }, StartWord::Normal },
        { { "--HELP" }, StartWord::Normal },
        { { "-version" }, StartWord::Normal },
    };
    for (const auto &[arguments, word] : cases)
        EXPECT_EQ(startWordFrom(arguments), word) << arguments.join(' ').toStdString();
}

// An empty document stands for a machine file that cannot be opened.
QJsonDocument machineRoot(const tintor::FileRegistryStore &store)
{
    QFile file(store.filePath(RegRoot::LocalMachine));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

TEST(ServerRegistration, RegisterThenUnregisterLeavesTheStoreAsBefore)
{
    tintor::test::TempHome home;
    tintor::FileRegistryStore store;
    // Entries of other programs that must survive.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, QStringLiteral("Software\\Ferovan\\Tintor"),
        QStringLiteral("Mkcount"), QStringLiteral("4"), tintor::regcode::Binary));
    // A default value of another class entry, written with an empty value name.
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, QStringLiteral("Software\\Classes\\Other.Server.1"),
        QString(), QStringLiteral("Another server"), tintor::regcode::Sz));
    const QJsonDocument before = machineRoot(store);
    // The foreign writes must have created the file, or the final comparison would prove nothing.
    ASSERT_FALSE(before.isNull());

    ASSERT_TRUE(registerServer(store, QStringLiteral("/opt/tintor/TintorOPCServer")));
    // Reads a value as text; an empty name selects the key's default value.
    const auto text = [&](const QString &key, const QString &name) {
        return tintor::RegistryStore::toText(store.read(RegRoot::LocalMachine, key, name));
    };
    EXPECT_EQ(text(appIdKeyPath(), "RunAs"), QStringLiteral("Interactive User"));
    EXPECT_EQ(text(appIdKeyPath(), ""), identity::description());
    EXPECT_EQ(text(classKeyPath(), ""), QStringLiteral("Marovel Tintor OPC Server"));
    EXPECT_EQ(text(classKeyPath(), "AppID"), identity::classId());
    EXPECT_EQ(text(classKeyPath() + "\\LocalServer32", ""), QStringLiteral("/opt/tintor/TintorOPCServer"));
    EXPECT_EQ(text(classKeyPath() + "\\ProgID", ""), QStringLiteral("Marovel.Tintor_OPC_Server.1"));
    EXPECT_EQ(text(classKeyPath() + "\\Version", ""), QStringLiteral("1.0"));
    EXPECT_EQ(text(classKeyPath() + "\\TypeLib", ""), identity::typeLibId());
    EXPECT_EQ(text(progIdKeyPath() + "\\Clsid", ""), identity::classId());
    EXPECT_EQ(text(categoryKeyPath(), "409"), QStringLiteral("OPC Daten Server V2.0"));
    // The implemented-categories subkey must hold at least one value name.
    EXPECT_FALSE(store
                     .valueNames(RegRoot::LocalMachine,
                         classKeyPath() + "\\Implemented Categories\\{63D5F432-CFE4-11d1-B2C8-0060083BA1FB}")
                     .isEmpty());

    // Registering again over existing keys must succeed, and one unregister must then remove all
    // of it.
    ASSERT_TRUE(registerServer(store, QStringLiteral("/opt/tintor/TintorOPCServer"))); // twice is harmless
    ASSERT_TRUE(unregisterServer(store));
    EXPECT_EQ(machineRoot(store), before);
    // A second unregister finds nothing of the server and still succeeds without touching other
    // entries.
    ASSERT_TRUE(unregisterServer(store)); // nothing left to remove
    EXPECT_EQ(machineRoot(store), before);
}

TEST(ServerRegistration, ProgramValuesNameTheFolderAndTheVersion)
{
    tintor::test::TempHome home;
    tintor::FileRegistryStore store;
    // The folder is stored with a trailing slash added.
    ASSERT_TRUE(writeProgramValues(store, QStringLiteral("/opt/tintor")));
    EXPECT_EQ(tintor::RegistryStore::toText(store.read(RegRoot::LocalMachine,
                  QStringLiteral("Software\\Marovel\\TintorOPCServer"), QStringLiteral("PrgDir"))),
        QStringLiteral("/opt/tintor/"));
    // Version is TINTOR_VERSION with ".0" appended.
    EXPECT_EQ(tintor::RegistryStore::toText(store.read(RegRoot::LocalMachine,
                  QStringLiteral("Software\\Marovel\\TintorOPCServer"), QStringLiteral("Version"))),
        QStringLiteral(TINTOR_VERSION ".0"));
}

TEST(ServerRegistration, EveryPipeHasItsOwnInstance)
{
    // The default pipe name keeps the plain program name.
    EXPECT_EQ(instanceNameFor(QStringLiteral("TintorOPCPipe")), QStringLiteral("TintorOPCServer"));
    // Other pipes get a suffix; in this example the slashes and the blank each become an
    // underscore.
    EXPECT_EQ(instanceNameFor(QStringLiteral("/tmp/x y")), QStringLiteral("TintorOPCServer-_tmp_x_y"));
}

} // namespace
