/*
 * Tests the language layer: parsing the built-in control-text and message sources, language codes
 * and their positions, building the L1 and L2 tables in a memory database, applying a language to
 * tagged widgets and messages, the languageApplied signal after a complete load, and shrinking
 * captions that do not fit.
 */
#include "CaptionFit.h"
#include "LanguageLoader.h"
#include "LanguageSource.h"
#include "LanguageTables.h"
#include "LanguageTexts.h"
#include "Tag.h"
#include "tests/common/MemoryDatabase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace tintor;

namespace
{

class LanguageDb : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(db_.isOpen()); }
    // Runs a query and returns the first column of its first row as a number, or -1 when the query
    // fails or returns no row.
    int count(const QString &sql)
    {
        QSqlQuery q(db_);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    test::MemoryDatabase memory_;
    // Declared after memory_, so the reference binds to a database that already exists.
    QSqlDatabase &db_ = memory_.db;
    LanguageTexts texts_;
};

} // namespace

TEST(LanguageSource, BuiltInSourcesAreCompleteInEveryLanguage)
{
    QStringList errors;
    // Both parses append to one error list, so a bad line in either source fails the check.
    const auto controls = LanguageSource::parseControlTexts(LanguageSource::builtInControlTexts(), &errors);
    const auto messages = LanguageSource::parseMessages(LanguageSource::builtInMessages(), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(controls.isEmpty());
    ASSERT_FALSE(messages.isEmpty());

    std::map<int, std::set<int>> languagesPerMessage;
    for (const auto &row : messages) {
        EXPECT_FALSE(row.text.trimmed().isEmpty()) << "message " << row.nr << " language " << row.lang;
        EXPECT_LT(row.nr, 1000);
        // insert reports false for a repeated number and language pair, which marks a duplicate.
        EXPECT_TRUE(languagesPerMessage[row.nr].insert(row.lang).second) << "duplicate message " << row.nr;
    }
    for (const auto &[nr, languages] : languagesPerMessage)
        EXPECT_EQ(languages.size(), 5u) << nr;
    // The messages the start-up, login, dialogs and loader show themselves.
    for (int nr : { 21, 58, 59, 63, 64, 65, 66, 67, 68, 69, 75, 84, 85, 220, 221, 222, 223 })
        EXPECT_TRUE(languagesPerMessage.count(nr)) << nr;

    std::set<std::pair<int, int>> tags;
    for (const auto &row : controls) {
        EXPECT_FALSE(row.text.trimmed().isEmpty()) << "tag " << row.tag;
        tags.insert({ row.tag, row.type });
    }
    // Each listed tag must exist with type 1; the loop below covers the seventeen tags 1500 to
    // 1516.
    for (int tag : { 1200, 1201, 1202, 1203, 1204, 1300, 1301, 1302, 1303, 4007 })
        EXPECT_TRUE(tags.count({ tag, 1 })) << tag;
    for (int tag = 1500; tag <= 1516; ++tag)
        EXPECT_TRUE(tags.count({ tag, 1 })) << tag;
}

TEST(LanguageSource, BadLinesAreReportedAndSkipped)
{
    // Expected: the comment and header give nothing, the rows numbered 5 and 7 give five rows each
    // (ten), the row with x and the two-column row are the two errors, the blank line is skipped
    // silently and the trailing \r is stripped.
    const QByteArray source("# comment\nnr\tEnglish\tDeutsch\tFrancais\tItaliano\tEspanol\n"
                            "5\ta\tb\tc\td\te\n"
                            "x\ta\tb\tc\td\te\n"
                            "6\tonly two\n"
                            "\n"
                            "7\ta\tb\tc\td\te\r\n");
    QStringList errors;
    const auto rows = LanguageSource::parseMessages(source, &errors);
    EXPECT_EQ(rows.size(), 10);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(rows.last().text, QStringLiteral("e"));
    // The last column belongs to language 6, the fifth of the codes 1, 2, 4, 5 and 6.
    EXPECT_EQ(rows.last().lang, 6);
}

TEST(LanguageSource, LanguageCodesFromSettingAndList)
{
    // Only 1, 2, 4, 5 and 6 are valid codes; 3, 7, empty and non-numeric settings fall back to 1,
    // and spaces around a number are ignored.
    const std::pair<const char *, int> cases[] = { { "1", 1 }, { "2", 2 }, { "3", 1 }, { "4", 4 }, { "5", 5 },
        { "6", 6 }, { "7", 1 }, { "", 1 }, { "x", 1 }, { " 2 ", 2 } };
    for (const auto &[stored, code] : cases)
        EXPECT_EQ(LanguageCodeFromSetting(QString::fromLatin1(stored)), code) << stored;
    EXPECT_EQ(LanguagePosition(1), 0);
    EXPECT_EQ(LanguagePosition(4), 2);
    EXPECT_EQ(LanguagePosition(6), 4);
    EXPECT_EQ(LanguagePosition(3), 0);
}

TEST_F(LanguageDb, TablesAreBuiltOnceAndRebuiltWhenTheSourceChanges)
{
    // The first install builds the tables; L1 gets no rows for code 3, which no language uses.
    auto result = LanguageTables::installBuiltIn(db_);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.rebuilt);
    const int l1 = count(QStringLiteral("select count(*) from L1"));
    EXPECT_GT(l1, 500);
    EXPECT_EQ(count(QStringLiteral("select count(*) from L1 where lang=3")), 0);

    // Installing the same sources again leaves the tables alone, which the unchanged row count
    // confirms.
    result = LanguageTables::installBuiltIn(db_);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.rebuilt);
    EXPECT_EQ(count(QStringLiteral("select count(*) from L1")), l1);

    // Appending message 999 changes the source, so the next install rebuilds and L2 gains one row
    // per language.
    const QByteArray edited = LanguageSource::builtInMessages() + "999\tE\tD\tF\tI\tS\n";
    result = LanguageTables::install(db_, LanguageSource::builtInControlTexts(), edited);
    EXPECT_TRUE(result.rebuilt);
    EXPECT_EQ(count(QStringLiteral("select count(*) from L2 where nr=999")), 5);

    // A broken source leaves the tables as they were.
    result = LanguageTables::install(db_, "1\t1\tonly\n", edited);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from L2 where nr=999")), 5);
}

TEST_F(LanguageDb, EnglishDeutschEnglishRestoresEveryTaggedCaption)
{
    ASSERT_TRUE(LanguageTables::installBuiltIn(db_).ok);
    // Number 1000 is out of range and is not loaded; 999 exists in English only and carries a
    // #13#10 line-break code.
    QSqlQuery(db_).exec(QStringLiteral("insert into L2 (nr,text,lang) values (1000,'ignored',1)"));
    QSqlQuery(db_).exec(QStringLiteral("insert into L2 (nr,text,lang) values (999,'two#13#10lines',1)"));

    QWidget window;
    auto *ok = new QPushButton(QStringLiteral("Yes"), &window);
    ok->resize(112, 38);
    SetTag(ok, 1203);
    auto *label = new QLabel(QStringLiteral("Are you sure?"), &window);
    SetTag(label, 1301);
    auto *check = new QCheckBox(QStringLiteral("CMYK"), &window);
    SetTag(check, 1108);
    auto *group = new QGroupBox(QStringLiteral("x"), &window);
    SetTag(group, 1180);
    auto *tabs = new QTabWidget(&window);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("design"));
    SetTag(page, 1500);
    auto *hinted = new QPushButton(&window);
    SetTag(hinted, 5101);
    auto *untagged = new QLabel(QStringLiteral("untouched"), &window);
    // Only the window is passed as a root; its tagged children, including the tab page and the
    // tool-tip button, get their captions from L1.
    const QList<QObject *> roots { &window };

    int fixedRuns = 0;
    int lastCode = 0;
    QObject::connect(&texts_, &LanguageTexts::languageApplied, &window, [&](int code) {
        ++fixedRuns;
        lastCode = code;
    });

    ASSERT_EQ(LanguageLoader::apply(texts_, 1, db_, roots).failure, LanguageLoader::Failure::None);
    const QStringList english { ok->text(), label->text(), check->text(), group->title(), tabs->tabText(0),
        hinted->toolTip() };
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("User"));
    EXPECT_EQ(texts_.message(63), QStringLiteral("Wrong user name or password."));
    EXPECT_EQ(texts_.message(999), QStringLiteral("two\r\nlines"));

    ASSERT_EQ(LanguageLoader::apply(texts_, 2, db_, roots).failure, LanguageLoader::Failure::None);
    EXPECT_EQ(label->text(), QStringLiteral("Sind Sie sicher?"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Benutzer"));
    EXPECT_EQ(texts_.message(1), QStringLiteral("Kopf"));
    EXPECT_EQ(texts_.message(999), QStringLiteral("two\r\nlines"))
        << "a number missing in Deutsch keeps its text";
    EXPECT_EQ(lastCode, 2);

    // Going back to English must restore every caption, leave the untagged label alone and fire
    // languageApplied once per apply, three in all.
    ASSERT_EQ(LanguageLoader::apply(texts_, 1, db_, roots).failure, LanguageLoader::Failure::None);
    const QStringList again { ok->text(), label->text(), check->text(), group->title(), tabs->tabText(0),
        hinted->toolTip() };
    EXPECT_EQ(again, english);
    EXPECT_EQ(untagged->text(), QStringLiteral("untouched"));
    EXPECT_EQ(fixedRuns, 3);
    EXPECT_EQ(texts_.message(1000), QString());
}

TEST_F(LanguageDb, MissingTablesReportWhichStepFailed)
{
    QWidget window;
    int fixedRuns = 0;
    QObject::connect(&texts_, &LanguageTexts::languageApplied, &window, [&](int) { ++fixedRuns; });
    // With no tables the load fails at L1 and reports message 220; once L1 exists it fails further
    // on with 221.
    EXPECT_EQ(LanguageLoader::apply(texts_, 1, db_, { &window }).messageNumber(), 220);
    QSqlQuery(db_).exec(
        QStringLiteral("create table L1 (tag integer, type integer, text varchar(255), lang integer)"));
    EXPECT_EQ(LanguageLoader::apply(texts_, 1, db_, { &window }).messageNumber(), 221);
    EXPECT_EQ(fixedRuns, 0) << "the fixed captions follow a complete load only";
}

TEST_F(LanguageDb, FixedCaptionsRunInConnectionOrderWhileTheirScreenLives)
{
    ASSERT_TRUE(LanguageTables::installBuiltIn(db_).ok);
    QWidget window;
    QStringList runs;
    // A context object of its own, deleted later to show that a closed screen's slot stops
    // running.
    auto *closed = new QObject;
    QObject::connect(&texts_, &LanguageTexts::languageApplied, &window,
        [&](int code) { runs.append(QStringLiteral("first %1").arg(code)); });
    QObject::connect(&texts_, &LanguageTexts::languageApplied, closed,
        [&](int code) { runs.append(QStringLiteral("closed %1").arg(code)); });
    QObject::connect(&texts_, &LanguageTexts::languageApplied, &window,
        [&](int code) { runs.append(QStringLiteral("last %1").arg(code)); });

    ASSERT_EQ(LanguageLoader::apply(texts_, 2, db_, { &window }).failure, LanguageLoader::Failure::None);
    EXPECT_EQ(runs,
        (QStringList { QStringLiteral("first 2"), QStringLiteral("closed 2"), QStringLiteral("last 2") }));

    runs.clear();
    // Deleting the context object removes its connection, so only the first and last slots run on
    // the next apply.
    delete closed;
    ASSERT_EQ(LanguageLoader::apply(texts_, 1, db_, { &window }).failure, LanguageLoader::Failure::None);
    EXPECT_EQ(runs, (QStringList { QStringLiteral("first 1"), QStringLiteral("last 1") }));
}

TEST(CaptionFit, LongCaptionShrinksOnePointAtATimeDownToEight)
{
    // Width of a caption that needs 100 pixels at 10 points and grows 10 pixels per point.
    std::vector<int> asked;
    auto width = [&](int points) {
        asked.push_back(points);
        return 10 * points;
    };
    // In these cases the limit is the width less 25; at 8 points the caption is 80 wide, the first
    // size within 87.
    EXPECT_EQ(FitCaptionPointSize(width, 112, 14), 8); // limit 87: 80 at 8 points
    EXPECT_EQ(asked, (std::vector<int> { 14, 13, 12, 11, 10, 9, 8 }));
    asked.clear();
    EXPECT_EQ(FitCaptionPointSize(width, 130, 14), 10); // limit 105: 100 at 10 points
    EXPECT_EQ(FitCaptionPointSize(width, 50, 12), 8); // never below 8 points
    EXPECT_EQ(FitCaptionPointSize(width, 300, 12), 12); // fits: unchanged
}

TEST(CaptionFit, ButtonFontShrinksForALongCaption)
{
    QPushButton button;
    button.resize(112, 38);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(21);
    font.setBold(true);
    button.setFont(font);
    button.setText(QStringLiteral("OK"));
    FitCaptionSize(&button);
    const int shortSize = button.font().pointSize();
    // 21 pixels times 72 over 96 is 15.75 points, which rounds to 16.
    EXPECT_EQ(shortSize, 16); // 21 px at 96 dpi
    button.setText(QStringLiteral("Maschinenkonfiguration"));
    FitCaptionSize(&button);
    EXPECT_LT(button.font().pointSize(), shortSize);
    EXPECT_GE(button.font().pointSize(), 8);
}
