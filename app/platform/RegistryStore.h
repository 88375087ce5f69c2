#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace tintor
{

// The two roots of the settings store. The program key and the edit-field key live under the
// machine root, the window keys under the user root.
enum class RegRoot { LocalMachine, CurrentUser };

// Storage types of a value.
enum class RegType { Sz, ExpandSz, Dword, Binary };

// Type codes of the write routine.
namespace regcode
{
inline constexpr int Keep = 0; // keep the type the value already has
inline constexpr int Sz = 1; // REG_SZ, text
inline constexpr int ExpandSz = 2; // REG_EXPAND_SZ, text
inline constexpr int Dword = 3; // REG_DWORD, 32-bit signed integer
inline constexpr int Binary = 4; // REG_BINARY, the bytes of the value's text form
} // namespace regcode

// One stored value: text for Sz/ExpandSz, number for Dword, bytes for Binary.
struct RegValue {
    RegType type = RegType::Binary;
    QString text;
    qint32 number = 0;
    QByteArray bytes;

    static RegValue fromText(RegType type, const QString &text);
    static RegValue fromNumber(qint32 number);
    static RegValue fromBytes(const QByteArray &bytes);
    bool operator==(const RegValue &other) const = default;
};

// Outcome of a write. A failed write carries the system's text for the failure.
struct RegWriteResult {
    bool ok = true;
    QString message;
    explicit operator bool() const { return ok; }
    static RegWriteResult failure(const QString &message) { return { false, message }; }
};

// The system's text for a value that cannot be written with the given type code (error 1013).
QString regCannotWriteMessage();

// Named values in keys under two roots. Key paths use '\' between their parts; a leading or
// trailing '\' does not matter. Key paths and value names are not case-sensitive.
class RegistryStore
{
public:
    virtual ~RegistryStore() = default;

    // Raw access, implemented by a backend.
    virtual std::optional<RegValue> value(
        RegRoot root, const QString &keyPath, const QString &name) const = 0;
    virtual RegWriteResult setValue(
        RegRoot root, const QString &keyPath, const QString &name, const RegValue &value)
        = 0;
    virtual RegWriteResult removeValue(RegRoot root, const QString &keyPath, const QString &name) = 0;
    virtual RegWriteResult removeKey(RegRoot root, const QString &keyPath) = 0;
    // Names of the values of a key, as first written; empty when the key does not exist.
    virtual QStringList valueNames(RegRoot root, const QString &keyPath) const = 0;

    // Read value: text for Sz/ExpandSz, a qint32 for Dword, the bytes as text for Binary;
    // an invalid (unassigned) QVariant when the key or value does not exist. Never fails.
    QVariant read(RegRoot root, const QString &keyPath, const QString &name) const;

    // Write value by type code (see regcode). Booleans are written as "True"/"False".
    // Code 0 on a missing value, or an unknown code, fails with regCannotWriteMessage().
    RegWriteResult write(
        RegRoot root, const QString &keyPath, const QString &name, const QVariant &data, int typeCode);

    // Text form of a read result ("" for unassigned) and its integer form (0 for unassigned
    // and for text that is not a whole number; `ok` tells which).
    static QString toText(const QVariant &read);
    static int toInt(const QVariant &read, bool *ok = nullptr);

    // The executable's name as it appears in the edit-field and window keys: by default the file
    // name of the running program without a ".exe" ending ("Tintor"); a store kept for another
    // program is given that program's name. Empty restores the running program's name.
    QString executableKeyName() const;
    void setExecutableKeyName(const QString &name);

    // Key paths that carry the executable name: Software\Ferovan\<executable name> and
    // Software\Ferovan\<executable name>\Window\<component>.
    QString editFieldKeyPath() const;
    QString windowKeyPath(const QString &component) const;

private:
    QString executableName_;
};

// Key paths of the program key and of a program's registration; the edit-field and window keys
// depend on the executable name and come from the store (RegistryStore::editFieldKeyPath,
// RegistryStore::windowKeyPath).
QString programKeyPath(); // Software\Ferovan\Tintor
QString programRegistrationKeyPath(const QString &programName); // Software\Ferovan\<program name>

// The file name of the running program without a ".exe" ending; "Tintor" before the application
// object exists.
QString runningExecutableKeyName();

} // namespace tintor
