/*
 * Keeps one in-memory copy (a Hive) of each root's JSON file, looked up by lower-case normalised
 * key path and lower-case value name, while remembering the spelling first met for writing back.
 * Every read goes through hive(), which reloads the file when its stamp differs from the one last
 * seen. Every write takes mutex_, then the lock file, reloads unconditionally, changes the copy,
 * saves it through QSaveFile and puts the previous copy back when saving fails. parse() and
 * serialise() convert between the copy and the layout {format, keys: {path: {name: {type, data or
 * hex}}}}.
 */
#include "FileRegistryStore.h"

#include "ProgramFolder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutexLocker>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tintor
{

namespace
{

// Written into every file; parse() does not read it back.
const QLatin1String kFormat("tintor-settings-1");

// Drops empty parts, so "\Software\\Ferovan\" becomes "Software\Ferovan": leading, trailing and
// doubled backslashes never make a separate key.
QString normalisedPath(const QString &keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

// Case-insensitive lookup: "SOFTWARE\X" and "software\x" find the same key.
QString lookupPath(const QString &keyPath)
{
    return normalisedPath(keyPath).toLower();
}

QString typeName(RegType type)
{
    switch (type) {
    case RegType::Sz:
        return QStringLiteral("REG_SZ");
    case RegType::ExpandSz:
        return QStringLiteral("REG_EXPAND_SZ");
    case RegType::Dword:
        return QStringLiteral("REG_DWORD");
    case RegType::Binary:
        return QStringLiteral("REG_BINARY");
    }
    // Only reached for a value outside the four listed types; parseValue reads such an empty type
    // back as missing.
    return {};
}

// Binary content is kept readable when it is plain text (the usual case: numbers and paths
// stored as their characters), otherwise as hex digits.
bool isPlainText(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes with replacement characters, so the round trip differs and the bytes
    // go to hex.
    if (text.toUtf8() != bytes)
        return false;
    // Any control character, tab and newline included, or DEL forces hex: the bytes "12\n" are
    // stored as hex "31320a".
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

std::optional<RegValue> parseValue(const QJsonValue &json)
{
    // Every nullopt from here makes parse() skip just this value; the rest of the file still
    // loads.
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QString type = o.value(QLatin1String("type")).toString();
    const QJsonValue data = o.value(QLatin1String("data"));
    if (type == QLatin1String("REG_SZ") || type == QLatin1String("REG_EXPAND_SZ")) {
        if (!data.isString())
            return std::nullopt;
        return RegValue::fromText(
            type == QLatin1String("REG_SZ") ? RegType::Sz : RegType::ExpandSz, data.toString());
    }
    if (type == QLatin1String("REG_DWORD")) {
        if (!data.isDouble())
            return std::nullopt;
        const double d = data.toDouble();
        // Accepts whole numbers from the qint32 minimum to the quint32 maximum, so both signed and
        // unsigned spellings load; 1.5 is refused.
        if (d != static_cast<double>(static_cast<qint64>(d)) || d < std::numeric_limits<qint32>::min()
            || d > std::numeric_limits<quint32>::max())
            return std::nullopt;
        // Values above the qint32 maximum wrap: 3000000000 becomes -1294967296, the same 32 bits.
        return RegValue::fromNumber(static_cast<qint32>(static_cast<qint64>(d)));
    }
    if (type == QLatin1String("REG_BINARY")) {
        // Plain text that valueToJson wrote as "data" comes back as its UTF-8 bytes.
        if (data.isString())
            return RegValue::fromBytes(data.toString().toUtf8());
        const QJsonValue hex = o.value(QLatin1String("hex"));
        if (!hex.isString())
            return std::nullopt;
        const QByteArray digits = hex.toString().toLatin1();
        const auto decoded = QByteArray::fromHex(digits);
        // fromHex skips characters it cannot read, so re-encoding and comparing refuses odd
        // lengths, spaces and non-hex characters; "0A1b" passes because the comparison is against
        // lower-case digits.
        if (decoded.toHex() != digits.toLower())
            return std::nullopt;
        return RegValue::fromBytes(decoded);
    }
    return std::nullopt;
}

QJsonObject valueToJson(const RegValue &v)
{
    QJsonObject o;
    o.insert(QLatin1String("type"), typeName(v.type));
    switch (v.type) {
    case RegType::Sz:
    case RegType::ExpandSz:
        o.insert(QLatin1String("data"), v.text);
        break;
    case RegType::Dword:
        // Written as the signed 32-bit value, so 0xFFFFFFFF appears as -1, which parseValue
        // accepts back.
        o.insert(QLatin1String("data"), static_cast<qint64>(v.number));
        break;
    case RegType::Binary:
        if (isPlainText(v.bytes))
            o.insert(QLatin1String("data"), QString::fromUtf8(v.bytes));
        else
            o.insert(QLatin1String("hex"), QString::fromLatin1(v.bytes.toHex()));
        break;
    }
    return o;
}

} // namespace

FileRegistryStore::FileRegistryStore(QString folder)
    : folder_(std::move(folder))
{
}

QString FileRegistryStore::rootName(RegRoot root)
{
    // Any root other than LocalMachine maps to the current-user file.
    return root == RegRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                         : QStringLiteral("HKEY_CURRENT_USER");
}

QString FileRegistryStore::filePath(RegRoot root) const
{
    // An empty folder_ reads configFolder() again on every call, so each folder gets its own Hive
    // in hives_.
    const QString folder = folder_.isEmpty() ? configFolder() : withTrailingSeparator(folder_);
    return folder + rootName(root) + QStringLiteral(".json");
}

void FileRegistryStore::parse(const QByteArray &content, Hive &hive)
{
    // Cleared first, so a document that cannot be parsed leaves the hive empty.
    hive.keys.clear();
    hive.corrupt = false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        hive.corrupt = true;
        return;
    }
    const QJsonValue keys = doc.object().value(QLatin1String("keys"));
    if (!keys.isObject()) {
        // A file without "keys" is empty but sound; a "keys" of any other shape, such as an array,
        // marks it corrupt.
        hive.corrupt = !keys.isUndefined();
        return;
    }
    const QJsonObject keyObject = keys.toObject();
    for (auto k = keyObject.begin(); k != keyObject.end(); ++k) {
        // A key whose entry is not an object is skipped without marking the file corrupt.
        if (!k.value().isObject())
            continue;
        const QString path = normalisedPath(k.key());
        // Paths that differ only in case merge into one key, and the first spelling met keeps the
        // display path; for value names, insert replaces, so the last duplicate met wins together
        // with its spelling.
        Key &key = hive.keys[path.toLower()];
        if (key.path.isEmpty())
            key.path = path;
        const QJsonObject values = k.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            std::optional<RegValue> parsed = parseValue(v.value());
            if (parsed)
                key.values.insert(v.key().toLower(), Entry { v.key(), *parsed });
        }
    }
}

QByteArray FileRegistryStore::serialise(const Hive &hive)
{
    QJsonObject keys;
    // Keys are written under their kept spelling, and keys without values stay as empty objects.
    for (const Key &key : hive.keys) {
        QJsonObject values;
        for (const Entry &entry : key.values)
            values.insert(entry.name, valueToJson(entry.value));
        keys.insert(key.path, values);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), kFormat);
    root.insert(QLatin1String("keys"), keys);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

FileRegistryStore::FileStamp FileRegistryStore::stampOf(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    // Unix stamps carry nanoseconds and the inode; the other branch has millisecond precision and
    // leaves the inode at 0.
    struct stat st {
    };
    // A failed stat (no file) leaves exists false and size -1.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

FileRegistryStore::Hive &FileRegistryStore::hive(RegRoot root, bool forceReload) const
{
    const QString path = filePath(root);
    // operator[] creates an unloaded Hive on first use of a path.
    Hive &h = hives_[path];
    const FileStamp stamp = stampOf(path);
    // Any difference in existence, size, time or inode reloads.
    if (!forceReload && h.loaded && stamp == h.stamp)
        return h;
    h.loaded = true;
    h.stamp = stamp;
    h.keys.clear();
    h.corrupt = false;
    h.unreadable = false;
    // No file and placeTaken() false: an empty hive that is neither corrupt nor unreadable, so
    // writes may create the file.
    if (!stamp.exists && !placeTaken(path))
        return h;
    QString reason;
    if (!isOwnFilePlace(path, &reason)) {
        // Writing would replace whatever the link points to: the settings read as defaults and
        // the place is left as it is.
        h.unreadable = true;
        qWarning().noquote() << "Settings file" << path << "is not used:" << reason;
        return h;
    }
    QFile file(path);
    // unreadable makes save() refuse until a later reload succeeds.
    if (!file.open(QIODevice::ReadOnly)) {
        h.unreadable = true;
        qWarning().noquote() << "Settings file" << path << "cannot be read:" << file.errorString();
        return h;
    }
    parse(file.readAll(), h);
    if (h.corrupt)
        qWarning().noquote() << "Settings file" << path << "is damaged; its settings read as defaults";
    return h;
}

RegWriteResult FileRegistryStore::save(RegRoot root, Hive &h) const
{
    const QString path = filePath(root);
    const QFileInfo info(path);
    QString reason;
    // Checked again at write time, before any folder is made.
    if (!isOwnFilePlace(path, &reason))
        return RegWriteResult::failure(QStringLiteral("The settings file %1 is not written: %2").arg(path, reason));
    if (h.unreadable)
        return RegWriteResult::failure(QStringLiteral("The settings file %1 cannot be read").arg(path));
    if (!QDir().mkpath(info.absolutePath()))
        return RegWriteResult::failure(
            QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    // Only an existing corrupt file is copied, and each new copy replaces the last ".corrupt".
    if (h.corrupt && info.exists()) {
        // Keep the damaged file for a technician instead of silently replacing it.
        const QString kept = path + QStringLiteral(".corrupt");
        QFile::remove(kept); // a link there goes, never its target
        if (QFile::copy(path, kept))
            restrictToOwner(kept);
    }
    // QSaveFile writes to a temporary file and renames it onto the path only at commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return RegWriteResult::failure(file.errorString());
    // Owner-only read and write.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(serialise(h));
    if (!file.commit())
        return RegWriteResult::failure(file.errorString());
    h.corrupt = false;
    // Taking the stamp of the just-written file keeps the next read from reloading this store's
    // own write.
    h.stamp = stampOf(path);
    return {};
}

std::optional<RegValue> FileRegistryStore::value(
    RegRoot root, const QString &keyPath, const QString &name) const
{
    // Every public method holds mutex_ while it uses hive(), which needs it held.
    QMutexLocker lock(&mutex_);
    const Hive &h = hive(root);
    const auto key = h.keys.constFind(lookupPath(keyPath));
    if (key == h.keys.constEnd())
        return std::nullopt;
    const auto entry = key->values.constFind(name.toLower());
    if (entry == key->values.constEnd())
        return std::nullopt;
    return entry->value;
}

std::unique_ptr<QLockFile> FileRegistryStore::lockForWriting(RegRoot root) const
{
    // Other programs of the installation (the OPC server, the service tool) write the same
    // files: a write reads the file afresh and replaces it while holding the lock.
    const QString path = filePath(root);
    // Makes the folder so the lock file can be created there; a failure is not checked.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Waits up to 5000 ms; the lock is released when the returned pointer is destroyed at the end
    // of the calling write.
    if (!lock->tryLock(5000))
        qWarning().noquote() << "Settings file" << path << "cannot be locked; writing without the lock";
    return lock;
}

RegWriteResult FileRegistryStore::setValue(
    RegRoot root, const QString &keyPath, const QString &name, const RegValue &value)
{
    QMutexLocker lock(&mutex_);
    const auto fileLock = lockForWriting(root);
    // Reloading after taking the lock means a write made meanwhile by another process is kept, not
    // overwritten.
    Hive &h = hive(root, true);
    // Full copy for rollback when save() fails.
    Hive before = h;
    Key &key = h.keys[lookupPath(keyPath)];
    // A new key or value takes the caller's spelling; an existing one keeps its own, so writing
    // "software\ferovan" after "Software\Ferovan" still saves "Software\Ferovan".
    if (key.path.isEmpty())
        key.path = normalisedPath(keyPath);
    Entry &entry = key.values[name.toLower()];
    if (entry.name.isEmpty())
        entry.name = name;
    entry.value = value;
    RegWriteResult result = save(root, h);
    if (!result)
        h = before; // memory follows the file: a failed write changes nothing
    return result;
}

RegWriteResult FileRegistryStore::removeValue(RegRoot root, const QString &keyPath, const QString &name)
{
    QMutexLocker lock(&mutex_);
    const auto fileLock = lockForWriting(root);
    Hive &h = hive(root, true);
    auto key = h.keys.find(lookupPath(keyPath));
    // Nothing to remove counts as success, and the file is not rewritten.
    if (key == h.keys.end() || !key->values.contains(name.toLower()))
        return {};
    Hive before = h;
    key->values.remove(name.toLower());
    RegWriteResult result = save(root, h);
    if (!result)
        h = before;
    return result;
}

RegWriteResult FileRegistryStore::removeKey(RegRoot root, const QString &keyPath)
{
    QMutexLocker lock(&mutex_);
    const auto fileLock = lockForWriting(root);
    Hive &h = hive(root, true);
    const QString path = lookupPath(keyPath);
    Hive before = h;
    bool removed = false;
    for (auto it = h.keys.begin(); it != h.keys.end();) {
        // Removes the key and all its sub-keys: "a\b" takes "a\b" and "a\b\c" but not "a\bc".
        if (it.key() == path || it.key().startsWith(path + QLatin1Char('\\'))) {
            it = h.keys.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed)
        return {};
    RegWriteResult result = save(root, h);
    if (!result)
        h = before;
    return result;
}

// Names come in their kept spelling, ordered by lower-case name; an unknown key gives an empty
// list.
QStringList FileRegistryStore::valueNames(RegRoot root, const QString &keyPath) const
{
    QMutexLocker lock(&mutex_);
    const Hive &h = hive(root);
    QStringList names;
    const auto key = h.keys.constFind(lookupPath(keyPath));
    if (key != h.keys.constEnd())
        for (const Entry &entry : key->values)
            names << entry.name;
    return names;
}

} // namespace tintor
