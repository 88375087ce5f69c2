/*
 * Tests the general routines against a fresh store, a recording display and two known messages. It
 * covers the address check, small text and number helpers, program registration and subfolders,
 * opening files, and an edit field whose value lives in the store.
 */
#include "GeneralRoutines.h"

#include "FileRegistryStore.h"
#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProgramFolder.h"
#include "TVRegEdit.h"
#include "TestSupport.h"
#include "tests/common/RecordingDialogs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

class GeneralRoutinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Messages 217 and 218 read Text217 and Text218, so a shown warning tells by its start
        // which message it used.
        for (int n : { 217, 218 })
            texts.setMessage(n, QStringLiteral("Text%1").arg(n));
    }

    test::TempHome home;
    FileRegistryStore store;
    test::RecordingDialogs display { false };
    LanguageTexts texts;
};

} // namespace

TEST_F(GeneralRoutinesTest, Ipv4Check)
{
    // Per these rows: exactly four dotted parts, each 0 to 255, leading zeros allowed, with no
    // empty part, sign, letter or surrounding space.
    const std::pair<const char *, bool> cases[] = {
        { "192.168.1.2", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "256.1.1.1", false },
        { "1..2.3", false },
        { "1.2.3.", false },
        { "a.b.c.d", false },
        { " 1.2.3.4", false },
        { "1.2.3.-4", false },
        { "001.002.003.004", true },
        { "1.2.3.4444", false },
        { "", false },
        { "1.2.3.4 ", false },
    };
    for (const auto &[text, valid] : cases) {
        EXPECT_EQ(ipv4Check(QLatin1String(text)).has_value(), valid) << text;
    }
    EXPECT_EQ(ipv4Check(QStringLiteral("10.20.30.40")), (std::array<std::uint8_t, 4> { 10, 20, 30, 40 }));
}

TEST_F(GeneralRoutinesTest, SmallTextAndNumberRoutines)
{
    EXPECT_EQ(quoteSubstitution(QStringLiteral("O'Neil's")), QStringLiteral("O\x01Neil\x01s"));
    EXPECT_EQ(quoteSubstitution(QString()), QString());
    // Spaces are trimmed and the dot is swapped for the locale's decimal separator, so German
    // gives a comma.
    EXPECT_EQ(localDecimalText(QStringLiteral(" 1.25 "), QLocale(QLocale::German)), QStringLiteral("1,25"));
    EXPECT_EQ(localDecimalText(QStringLiteral(" 1.25 "), QLocale(QLocale::English)), QStringLiteral("1.25"));
    // The lowest byte of the number comes first: 0x00153AFF splits into FF, 3A, 15, and the top
    // byte is dropped.
    EXPECT_EQ(colourSplit(0x00153AFF), (ColourBytes { 0xFF, 0x3A, 0x15 }));
    // Sign gives 1 for positive and 255 for negative, and the fallback only for zero.
    const std::tuple<std::uint8_t, double, std::uint8_t> signs[] = {
        { 0, 2.5, 1 },
        { 0, -0.1, 255 },
        { 0, 0.0, 0 },
        { 7, 0.0, 7 },
        { 7, -3, 255 },
        { 255, 0.0, 255 },
    };
    for (const auto &[fallback, number, expected] : signs)
        EXPECT_EQ(Sign(fallback, number), expected) << number;
    // The argument is the number of version parts, so n parts carry n - 1 dots.
    EXPECT_EQ(programVersionText(2).count(QLatin1Char('.')), 1);
    EXPECT_EQ(programVersionText(3).count(QLatin1Char('.')), 2);
    EXPECT_EQ(programVersionText(4).count(QLatin1Char('.')), 3);
    EXPECT_TRUE(programVersionText(4).startsWith(programVersionText(3)));
}

TEST_F(GeneralRoutinesTest, RegisterProgramAndSubfolder)
{
    // Registration writes PrgDir as a text value holding the program folder and Version as the
    // four-part version, both under the program key.
    ASSERT_TRUE(registerProgram(QStringLiteral("Tintor"), store));
    const auto prgDir = store.value(RegRoot::LocalMachine, programKeyPath(), QStringLiteral("PrgDir"));
    ASSERT_TRUE(prgDir);
    EXPECT_EQ(prgDir->type, RegType::Sz);
    EXPECT_EQ(prgDir->text, programFolder());
    EXPECT_EQ(store.value(RegRoot::LocalMachine, programKeyPath(), QStringLiteral("Version"))->text,
        programVersionText(4));

    EXPECT_EQ(programSubfolder(QStringLiteral("LOG"), QStringLiteral("Tintor"), store, display, texts),
        logFolder());
    EXPECT_TRUE(QFileInfo(logFolder()).isDir());
    EXPECT_TRUE(display.shown.isEmpty());

    // A PrgDir that cannot hold folders: message 218 with the error code, nothing else happens.
    QFile blocker(home.file(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(store.write(RegRoot::LocalMachine, programRegistrationKeyPath(QStringLiteral("Other")),
        QStringLiteral("PrgDir"), home.file(QStringLiteral("file")), regcode::Sz));
    programSubfolder(QStringLiteral("LOG"), QStringLiteral("Other"), store, display, texts);
    ASSERT_EQ(display.shown.size(), 1);
    EXPECT_TRUE(display.shown[0].startsWith(QStringLiteral("error: Text218 ")))
        << display.shown[0].toStdString();
}

TEST_F(GeneralRoutinesTest, OpenFileWarnsAboutMissingFiles)
{
    // Records each open as the file, a bar and the arguments joined by commas, showing how the
    // argument text was split.
    class RecordingOpener final : public FileOpener
    {
    public:
        bool open(const QString &file, const QStringList &arguments) override
        {
            opened << file + QLatin1Char('|') + arguments.join(QLatin1Char(','));
            return true;
        }
        QStringList opened;
    } opener;
    const QString missing = home.file(QStringLiteral("tool.sh"));
    // With the check on, a missing file gives message 217 with its path, yet it is still opened
    // and true is returned; the quoted "b c" stays one argument.
    EXPECT_TRUE(openFile(opener, missing, QStringLiteral("-a \"b c\""), true, display, texts));
    ASSERT_EQ(display.shown.size(), 1);
    EXPECT_EQ(display.shown[0], QStringLiteral("error: Text217 ") + missing + QStringLiteral("."));
    EXPECT_EQ(opener.opened, QStringList { missing + QStringLiteral("|-a,b c") });
    openFile(opener, missing, {}, false, display, texts);
    EXPECT_EQ(display.shown.size(), 1);
}

TEST_F(GeneralRoutinesTest, RegistryBackedEditField)
{
    // The key name places the field's value under the program's own key, where the test reads it
    // back below.
    store.setExecutableKeyName(QStringLiteral("Tintor"));
    TVRegEdit edit(nullptr, store);
    edit.setObjectName(QStringLiteral("eSlot"));
    edit.setDefaultValue(QStringLiteral("0"));
    edit.setProperty("FieldName", QStringLiteral("unused"));
    EXPECT_EQ(edit.property("DefaultValue").toString(), QStringLiteral("0"));
    // Nothing is stored yet, so load gives an empty text and loadWithDefault falls back to the
    // DefaultValue property.
    EXPECT_EQ(edit.load(), QString());
    edit.loadWithDefault();
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    edit.setText(QStringLiteral("4"));
    // The value is stored as binary bytes under the object name in lower case, not under
    // FieldName.
    ASSERT_TRUE(edit.save());
    const auto stored = store.value(
        RegRoot::LocalMachine, QStringLiteral("Software\\Ferovan\\Tintor"), QStringLiteral("eslot"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, RegType::Binary);
    EXPECT_EQ(stored->bytes, QByteArray("4"));
    // A second field with the same object name reads the saved value back.
    TVRegEdit other(nullptr, store);
    other.setObjectName(QStringLiteral("eSlot"));
    other.loadWithDefault();
    EXPECT_EQ(other.text(), QStringLiteral("4"));
}
