/*
 * Checks two things kept outside the program between runs. WindowState saves and restores window
 * geometry through a FileRegistryStore, under a key per object name. MemoLabels keeps five
 * captions and their shown flags in Label.ini, reading and writing it inside the labels section.
 * Each test works under a TempHome. The label tests check the round trip, how a Windows-made file
 * is read, that other content survives a save, and that a link is not written through.
 */
#include "FileRegistryStore.h"
#include "MemoLabels.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "WindowState.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tintor;

// Geometry is stored under the object name in the executable key's Window subkey. restore returns
// false when nothing was saved for that name.
TEST(WindowStateTest, GeometryRoundTripsUnderTheWindowKey)
{
    test::TempHome home;
    FileRegistryStore store;
    // The key name set here appears in the registry path read back below.
    store.setExecutableKeyName(QStringLiteral("Tintor"));
    QWidget window;
    window.setObjectName(QStringLiteral("FrmService"));
    window.setGeometry(40, 50, 300, 200);
    ASSERT_TRUE(WindowState(store).save(window));
    // Reads Width straight from the store, which checks where the data lands and not only that it
    // round-trips.
    EXPECT_EQ(RegistryStore::toInt(store.read(RegRoot::CurrentUser,
                  QStringLiteral("Software\\Ferovan\\Tintor\\Window\\FrmService"), QStringLiteral("Width"))),
        300);

    QWidget restored;
    restored.setObjectName(QStringLiteral("FrmService"));
    // The 10 by 10 size is replaced by restore, so the whole rectangle is shown to come back.
    restored.resize(10, 10);
    ASSERT_TRUE(WindowState(store).restore(restored));
    EXPECT_EQ(restored.geometry(), QRect(40, 50, 300, 200));

    QWidget settings;
    settings.setObjectName(QStringLiteral("FrmSettings"));
    EXPECT_FALSE(WindowState(store).restore(settings)); // nothing saved yet
    settings.setGeometry(1, 2, 640, 480);
    ASSERT_TRUE(WindowState(store).save(settings));
    QWidget positionOnly;
    positionOnly.setObjectName(QStringLiteral("FrmSettings"));
    positionOnly.resize(1024, 768);
    // With the second argument true only the position is restored: pos becomes (1, 2), and the
    // 1024 by 768 size set before stays.
    ASSERT_TRUE(WindowState(store).restore(positionOnly, true));
    EXPECT_EQ(positionOnly.pos(), QPoint(1, 2));
    EXPECT_EQ(positionOnly.size(), QSize(1024, 768));
}

// With no file every caption is empty and hidden. After a save the file holds a [Label] section in
// which OnLabel entries read S for shown and N for hidden, and load gives back the same five
// pairs.
TEST(MemoLabelsTest, LabelFileRoundTripsAndDefaultsToHidden)
{
    test::TempHome home;
    MemoLabels absent = MemoLabels::load();
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(absent.caption[i].isEmpty());
        EXPECT_FALSE(absent.shown[i]);
    }
    MemoLabels labels;
    labels.caption = { QStringLiteral("Customer"), QStringLiteral("Order"), {}, {}, QStringLiteral("Ink") };
    labels.shown = { true, true, false, false, true };
    ASSERT_TRUE(labels.save());
    // Both save and load use this path, Label.ini in programFolder(), when they are given no path.
    EXPECT_EQ(MemoLabels::defaultPath(), programFolder() + QStringLiteral("Label.ini"));
    QFile file(MemoLabels::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("[Label]"));
    EXPECT_TRUE(content.contains("OnLabel1=S"));
    EXPECT_TRUE(content.contains("OnLabel3=N"));
    const MemoLabels back = MemoLabels::load();
    EXPECT_EQ(back.caption, labels.caption);
    EXPECT_EQ(back.shown, labels.shown);
}

// Section and key names match in any case, and only the [label] section is read. Commas,
// semicolons and # stay in the values, while surrounding spaces and quotes are stripped. The lone
// byte \xfc comes back as ü, onlabel1=S shows caption 1, and the missing fifth key leaves an
// empty, hidden caption.
TEST(MemoLabelsTest, WindowsLabelFileKeepsCommasCaseAndOtherLines)
{
    test::TempHome home;
    {
        QFile file(MemoLabels::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Other]\r\nLabel1=not this\r\n\r\n[label]\r\nlabel1=Ink, batch\r\nLABEL2=a;b #c\r\n"
                   "Label3=M\xfcller\r\nonlabel1=S\r\nLabel4 = \"Quoted\" \r\n");
    }
    struct Case {
        const char *caption;
        bool shown;
    };
    const Case expected[] = { { "Ink, batch", true }, { "a;b #c", false }, { "M\u00fcller", false },
        { "Quoted", false }, { "", false } };
    MemoLabels labels = MemoLabels::load();
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels.caption[i], QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(labels.shown[i], expected[i].shown);
    }
    // A newline in a caption is written as a space, keeping each entry on a single line.
    labels.caption[4] = QStringLiteral("Two\nlines");
    labels.shown[1] = true;
    ASSERT_TRUE(labels.save());
    const MemoLabels back = MemoLabels::load();
    EXPECT_EQ(back.caption[0], QStringLiteral("Ink, batch"));
    EXPECT_EQ(back.caption[4], QStringLiteral("Two lines"));
    EXPECT_TRUE(back.shown[1]);
    QFile file(MemoLabels::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    // Everything before the label section, including the other section's Label1 and the blank
    // line, is kept byte for byte.
    EXPECT_TRUE(content.startsWith(QStringLiteral("[Other]\r\nLabel1=not this\r\n\r\n[label]\r\n")));
    // The keys are rewritten where they stand; no second section or key appears.
    EXPECT_TRUE(content.contains(QStringLiteral("\r\nLabel1=Ink, batch\r\nLabel2=a;b #c\r\n")));
    // Counting without regard to case catches a duplicate that differs from the original lines
    // only in case.
    EXPECT_EQ(content.count(QStringLiteral("label]"), Qt::CaseInsensitive), 1);
    EXPECT_EQ(content.count(QStringLiteral("onlabel1="), Qt::CaseInsensitive), 1);
}

// save returns false when its path is a link, and the link's target keeps its content.
TEST(MemoLabelsTest, LabelFileThatIsALinkIsNotWritten)
{
    test::TempHome home;
    const QString target = home.file(QStringLiteral("victim.txt"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious\n");
    }
    const QString path = home.file(QStringLiteral("Label.ini"));
    ASSERT_TRUE(QFile::link(target, path));
    MemoLabels labels;
    labels.caption[0] = QStringLiteral("Operator");
    EXPECT_FALSE(labels.save(path));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious\n"));
}
