/*
 * Test helpers for the configuration code: a loader for the built-in English messages, an
 * in-memory settings store, a temporary program home with a context on that store, an in-memory
 * SQLite data database, and recording fakes for the console and effects links. A test builds a
 * ConfigHome, optionally a database, and hands the recording fakes to the code under test. It then
 * asserts on the fields the fakes filled in. The fakes' query methods return fields the test sets
 * beforehand.
 */
#pragma once

#include "ConfigLinks.h"
#include "FileRegistryStore.h"
#include "LanguageSource.h"
#include "LanguageTexts.h"
#include "ProgramFolder.h"
#include "RegistryStore.h"
#include "TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <optional>

namespace tintor::test
{

// The English messages of the built-in language table, as the program has them after start.
inline void loadEnglishMessages(LanguageTexts &texts)
{
    // Only rows whose lang field is 1 are kept, and their line-break markers are expanded before
    // each text is stored under its message number.
    for (const MessageTextRow &row : LanguageSource::parseMessages(LanguageSource::builtInMessages()))
        if (row.lang == 1)
            texts.setMessage(row.nr, LanguageTexts::expandLineBreaks(row.text));
}

// Settings kept in memory: the configuration writes dozens of values per OK, and the file store
// makes each one durable on disk, which only slows the tests down.
class MemoryRegistryStore final : public RegistryStore
{
public:
    // Lookup goes through the same normalised id as writes, so a differently cased or slash-padded
    // path still finds the value; nullopt means it was never set or was removed.
    std::optional<RegValue> value(RegRoot root, const QString &keyPath, const QString &name) const override
    {
        const auto found = values_.constFind(id(root, keyPath, name));
        return found == values_.constEnd() ? std::nullopt : std::optional<RegValue>(*found);
    }
    RegWriteResult setValue(
        RegRoot root, const QString &keyPath, const QString &name, const RegValue &value) override
    {
        // The name is listed only on first write, so valueNames has no duplicates. Writing "Foo"
        // and then "foo" keeps one entry, "Foo", with the newer value.
        if (!values_.contains(id(root, keyPath, name)))
            names_[key(root, keyPath)].append(name);
        values_.insert(id(root, keyPath, name), value);
        return {};
    }
    RegWriteResult removeValue(RegRoot root, const QString &keyPath, const QString &name) override
    {
        values_.remove(id(root, keyPath, name));
        names_[key(root, keyPath)].removeAll(name);
        return {};
    }
    RegWriteResult removeKey(RegRoot root, const QString &keyPath) override
    {
        // Only names listed under exactly this normalised key are dropped; keys with longer paths
        // beneath it keep their values.
        for (const QString &name : names_.value(key(root, keyPath)))
            values_.remove(id(root, keyPath, name));
        names_.remove(key(root, keyPath));
        return {};
    }
    QStringList valueNames(RegRoot root, const QString &keyPath) const override
    {
        return names_.value(key(root, keyPath));
    }

private:
    // Keys ignore case and surrounding backslashes, and the root is part of them. For example,
    // root 1 with "\Software\Tin\" becomes "1|software\tin".
    static QString key(RegRoot root, const QString &keyPath)
    {
        QString path = keyPath.toLower();
        while (path.startsWith(QLatin1Char('\\')))
            path.remove(0, 1);
        while (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        return QString::number(int(root)) + QLatin1Char('|') + path;
    }
    static QString id(RegRoot root, const QString &keyPath, const QString &name)
    {
        // The name is lowercased too, so value names match case-insensitively.
        return key(root, keyPath) + QLatin1Char('|') + name.toLower();
    }
    QHash<QString, RegValue> values_;
    QHash<QString, QStringList> names_;
};

// A fresh program folder (with its log folder) with its own settings store and a program context
// on it, whose dialogs answer Yes.
struct ConfigHome {
    TempHome home;
    // The store is declared before ctx, which is built on it; members initialise in declaration
    // order, so swapping these lines would hand ctx an unbuilt store.
    MemoryRegistryStore store;
    TestContext ctx { store };
    ConfigHome()
    {
        // Creates the log folder up front; mkpath also creates any missing parents.
        QDir().mkpath(logFolder());
        ctx.dialogs.answer = true;
    }
};

// A data database on SQLite in memory with the tables the configuration edits.
inline QSqlDatabase configDatabase()
{
    // A fresh UUID in the connection name lets several test databases coexist. Reusing a name
    // would replace the earlier connection, and each ":memory:" database belongs only to its own
    // connection.
    const QString name = QStringLiteral("config-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery(db).exec(QStringLiteral(
        "create table Paper (Paper varchar(20), Alarm smallint, Prealarm smallint, AvCount smallint)"));
    QSqlQuery(db).exec(
        QStringLiteral("create table MFError (Nr integer, Comment varchar(200), Alarm varchar(20))"));
    QSqlQuery(db).exec(
        QStringLiteral("create table mfp (tinuser varchar(50), pass varchar(255), tingroup varchar(20))"));
    return db;
}

// What the configuration asked of the console.
class RecordingConsole final : public ConsoleSettingsLink
{
public:
    // Lists record every call in order, counters record how many calls there were, and plain
    // fields keep only the last argument.
    void applyUpdateInterval(int milliseconds) override { intervals.append(milliseconds); }
    void rebuildPanelLayout() override { ++rebuilds; }
    void endJobAndResetConsole() override { ++resets; }
    // The test sets loaded beforehand to choose what the configuration sees.
    bool jobLoaded() const override { return loaded; }
    void showPressConnected(bool connected) override { pressConnected = connected; }
    void allowStripButton(bool allowed) override { stripButton = allowed; }
    void setErrorTexts(const QList<ConsoleErrorText> &errors) override { errorTexts = errors; }

    QList<int> intervals;
    int rebuilds = 0;
    int resets = 0;
    bool loaded = false;
    bool pressConnected = false;
    bool stripButton = false;
    QList<ConsoleErrorText> errorTexts;
};

// Records the configuration's side effects. recipe, paperLength and found are inputs the test
// presets.
class RecordingEffects final : public ConfigEffects
{
public:
    void applyLanguage(int code) override { languages.append(code); }
    void resizeKeyboard(int percent) override { keyboard = percent; }
    void setWaveSlider(int position) override { waveSlider = position; }
    void pressSystemSaved(bool connected) override { pressSaved.append(connected); }
    void stopHeadsCheckTimer() override { ++headsCheckStops; }
    bool recipeShown() const override { return recipe; }
    QString recipePaperLength() const override { return paperLength; }
    void setRecipePaperLength(const QString &text) override { paperLength = text; }
    void setRecipeLengthLabel(const QString &text) override { lengthLabel = text; }
    void substratesChanged(const QStringList &papers) override { substrates = papers; }
    QStringList foundHeads() const override { return found; }
    void restartHeadSearch() override { ++searches; }
    void sendPipeRefresh() override { ++pipeRefreshes; }

    QList<int> languages;
    int keyboard = 0;
    // It starts at -1, so a test can tell that setWaveSlider was never called unless it was called
    // with -1.
    int waveSlider = -1;
    QList<bool> pressSaved;
    int headsCheckStops = 0;
    bool recipe = false;
    QString paperLength;
    QString lengthLabel;
    QStringList substrates;
    QStringList found;
    int searches = 0;
    int pipeRefreshes = 0;
};

} // namespace tintor::test
