#pragma once

#include "RegistryStore.h"

#include <QMap>
#include <QMutex>
#include <memory>

class QLockFile;

namespace tintor
{

// Settings store kept in one JSON file per root ("HKEY_LOCAL_MACHINE.json",
// "HKEY_CURRENT_USER.json") in a folder. Every write rewrites its file atomically (temporary
// file, then rename), so a crash mid-write leaves the previous content readable. A file that
// cannot be parsed reads as empty (every setting at its default); before it is replaced by a
// write it is kept beside as "<file>.corrupt". Values of unexpected shape read as missing. A file
// that exists but cannot be read reads as empty and refuses writes, which would otherwise
// replace every setting it holds.
// Changes made by another process are picked up on the next access; writers of several
// processes take turns through a lock file beside the settings file.
class FileRegistryStore final : public RegistryStore
{
public:
    // An empty folder follows configFolder() at every access (so TINTOR_HOME may change).
    explicit FileRegistryStore(QString folder = {});

    std::optional<RegValue> value(RegRoot root, const QString &keyPath, const QString &name) const override;
    RegWriteResult setValue(
        RegRoot root, const QString &keyPath, const QString &name, const RegValue &value) override;
    RegWriteResult removeValue(RegRoot root, const QString &keyPath, const QString &name) override;
    RegWriteResult removeKey(RegRoot root, const QString &keyPath) override;
    QStringList valueNames(RegRoot root, const QString &keyPath) const override;

    QString filePath(RegRoot root) const;
    static QString rootName(RegRoot root);

private:
    struct Entry {
        QString name;
        RegValue value;
    };
    struct Key {
        QString path;
        QMap<QString, Entry> values; // by lower-case name
    };
    // Identity of the file's current content: a write by another store replaces the file (new
    // inode) and changes its modification time, which is compared to the nanosecond.
    struct FileStamp {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stampOf(const QString &path);
    struct Hive {
        QMap<QString, Key> keys; // by normalised lower-case path
        bool loaded = false;
        bool corrupt = false;
        bool unreadable = false; // exists but cannot be read: never replaced by a write
        FileStamp stamp; // of the file as last loaded or written
    };

    // Refreshed from disk when the file changed (always with forceReload); caller holds mutex_.
    Hive &hive(RegRoot root, bool forceReload = false) const;
    std::unique_ptr<QLockFile> lockForWriting(RegRoot root) const;
    RegWriteResult save(RegRoot root, Hive &hive) const;
    static void parse(const QByteArray &content, Hive &hive);
    static QByteArray serialise(const Hive &hive);

    QString folder_;
    mutable QMutex mutex_;
    mutable QMap<QString, Hive> hives_; // by file path
};

} // namespace tintor
