/*
 * Creates the tables L1 and L2 when they are missing. It fills them from the two text sources only
 * when a SHA-256 fingerprint of the sources differs from the one stored in L2. Both sources are
 * parsed completely before anything is written. The refill deletes both tables and inserts every
 * row and the new fingerprint in one transaction; any failure rolls it back, leaving the previous
 * texts and fingerprint for the next attempt.
 */
#include "LanguageTables.h"

#include "LanguageSource.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace tintor
{

namespace
{

bool exec(QSqlQuery &query, QString *error)
{
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// Prepare errors are reported the same way as execution errors, through the optional error text.
bool execText(QSqlDatabase db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return exec(query, error);
}

// The fingerprint of the sources is kept as a row of L2 that the loader ignores (numbers of 1000
// and more are never loaded) under language 0.
constexpr int fingerprintNumber = 1000;

} // namespace

bool LanguageTables::createTables(QSqlDatabase db, QString *error)
{
    // The tables may already be visible through an attached table file; only missing ones are made.
    auto exists = [&](const QString &table) {
        QSqlQuery probe(db);
        // Succeeds only when the table exists; the false condition means no row is read.
        return probe.exec(QStringLiteral("select count(*) from %1 where 0=1").arg(table));
    };
    if (!exists(QStringLiteral("L1"))
        && !execText(db,
            QStringLiteral("create table L1 (tag integer, type integer, text varchar(255), lang integer)"),
            error))
        return false;
    if (!exists(QStringLiteral("L2"))
        && !execText(
            db, QStringLiteral("create table L2 (nr integer, text varchar(255), lang integer)"), error))
        return false;
    return true;
}

LanguageTables::Result LanguageTables::install(
    QSqlDatabase db, const QByteArray &controlSource, const QByteArray &messageSource)
{
    Result result;
    if (!db.isOpen()) {
        result.error = QStringLiteral("language database is not open");
        return result;
    }
    if (!createTables(db, &result.error))
        return result;

    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(controlSource);
    // The separator keeps the two sources apart: without it, "ab" and "c" would hash the same as
    // "a" and "bc".
    hash.addData(QByteArrayView("\n--\n"));
    hash.addData(messageSource);
    // Gives 64 hexadecimal characters, compared as text with the stored row.
    const QString fingerprint = QString::fromLatin1(hash.result().toHex());

    QSqlQuery stored(db);
    stored.prepare(QStringLiteral("select text from L2 where nr=? and lang=0"));
    stored.addBindValue(fingerprintNumber);
    if (!exec(stored, &result.error))
        return result;
    // When the fingerprint matches, nothing is parsed or written, and rebuilt stays false.
    if (stored.next() && stored.value(0).toString() == fingerprint) {
        result.ok = true;
        return result;
    }
    // Releases the select before the tables are changed inside the transaction.
    stored.finish();

    QStringList errors;
    const auto controls = LanguageSource::parseControlTexts(controlSource, &errors);
    const auto messages = LanguageSource::parseMessages(messageSource, &errors);
    // A bad line in either source, or a source without data lines, leaves the tables untouched;
    // the error text lists every bad line.
    if (!errors.isEmpty() || controls.isEmpty() || messages.isEmpty()) {
        result.error
            = errors.isEmpty() ? QStringLiteral("empty language source") : errors.join(QLatin1Char('\n'));
        return result;
    }

    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    // Rolls back and returns a copy of result carrying the error, with ok still false.
    auto fail = [&](const QString &why) {
        db.rollback();
        result.error = why;
        return result;
    };
    QString error;
    if (!execText(db, QStringLiteral("delete from L1"), &error)
        || !execText(db, QStringLiteral("delete from L2"), &error))
        return fail(error);

    QSqlQuery insertControl(db);
    insertControl.prepare(QStringLiteral("insert into L1 (tag, type, text, lang) values (?, ?, ?, ?)"));
    for (const auto &row : controls) {
        insertControl.addBindValue(row.tag);
        insertControl.addBindValue(row.type);
        insertControl.addBindValue(row.text);
        insertControl.addBindValue(row.lang);
        if (!exec(insertControl, &error))
            return fail(error);
    }
    QSqlQuery insertMessage(db);
    insertMessage.prepare(QStringLiteral("insert into L2 (nr, text, lang) values (?, ?, ?)"));
    for (const auto &row : messages) {
        insertMessage.addBindValue(row.nr);
        insertMessage.addBindValue(row.text);
        insertMessage.addBindValue(row.lang);
        if (!exec(insertMessage, &error))
            return fail(error);
    }
    // Written last in the same transaction, so the new fingerprint is stored only together with a
    // complete fill.
    QSqlQuery insertFingerprint(db);
    insertFingerprint.prepare(QStringLiteral("insert into L2 (nr, text, lang) values (?, ?, 0)"));
    insertFingerprint.addBindValue(fingerprintNumber);
    insertFingerprint.addBindValue(fingerprint);
    if (!exec(insertFingerprint, &error))
        return fail(error);
    if (!db.commit())
        return fail(db.lastError().text());
    result.ok = true;
    result.rebuilt = true;
    return result;
}

LanguageTables::Result LanguageTables::installBuiltIn(QSqlDatabase db)
{
    return install(db, LanguageSource::builtInControlTexts(), LanguageSource::builtInMessages());
}

} // namespace tintor
