/*
 * Implements the typed read and write layer over a backend's raw value and setValue calls, plus
 * the key paths built from the executable name. read maps each storage type to a QVariant. write
 * takes the storage type from a code, or from the existing value for Keep, converts the data with
 * textForm or numberForm and hands one RegValue to setValue. toText and toInt turn read results
 * back into plain values. The executable name is kept per store and falls back to the running
 * program's file name.
 */
#include "RegistryStore.h"

#include "GeneralRoutines.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tintor
{

RegValue RegValue::fromText(RegType type, const QString &text)
{
    RegValue v;
    v.type = type;
    v.text = text;
    return v;
}

RegValue RegValue::fromNumber(qint32 number)
{
    RegValue v;
    v.type = RegType::Dword;
    v.number = number;
    return v;
}

RegValue RegValue::fromBytes(const QByteArray &bytes)
{
    RegValue v;
    v.type = RegType::Binary;
    v.bytes = bytes;
    return v;
}

QString regCannotWriteMessage()
{
    return QStringLiteral("The configuration registry key could not be written.");
}

namespace
{

QString textForm(const QVariant &data)
{
    // Booleans take the "True"/"False" text, so an Sz write of true stores "True".
    if (data.typeId() == QMetaType::Bool)
        return data.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (data.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(data.toByteArray());
    return data.toString();
}

std::optional<qint32> numberForm(const QVariant &data)
{
    // Booleans follow the -1/0 convention, so true is stored as -1.
    if (data.typeId() == QMetaType::Bool)
        return data.toBool() ? -1 : 0;
    bool ok = false;
    const qlonglong n = textForm(data).trimmed().toLongLong(&ok);
    // Both signed and unsigned 32-bit text is accepted, and values above the signed range wrap in
    // the cast. For example, "4294967295" is stored as -1, while "-2147483649" is rejected.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return static_cast<qint32>(n);
}

} // namespace

QVariant RegistryStore::read(RegRoot root, const QString &keyPath, const QString &name) const
{
    const std::optional<RegValue> v = value(root, keyPath, name);
    if (!v)
        return {};
    switch (v->type) {
    case RegType::Sz:
    case RegType::ExpandSz:
        return v->text;
    case RegType::Dword:
        return QVariant::fromValue<qint32>(v->number);
    case RegType::Binary:
        // Binary bytes are returned through decodeFileText, not as a raw byte array.
        return decodeFileText(v->bytes);
    }
    return {};
}

RegWriteResult RegistryStore::write(
    RegRoot root, const QString &keyPath, const QString &name, const QVariant &data, int typeCode)
{
    // Keep needs an existing value to learn its type. Without one the write fails and the store is
    // not touched.
    if (typeCode == regcode::Keep) {
        const std::optional<RegValue> existing = value(root, keyPath, name);
        if (!existing)
            return RegWriteResult::failure(regCannotWriteMessage());
        switch (existing->type) {
        case RegType::Sz:
            typeCode = regcode::Sz;
            break;
        case RegType::ExpandSz:
            typeCode = regcode::ExpandSz;
            break;
        case RegType::Dword:
            typeCode = regcode::Dword;
            break;
        case RegType::Binary:
            typeCode = regcode::Binary;
            break;
        }
    }
    switch (typeCode) {
    case regcode::Sz:
        return setValue(root, keyPath, name, RegValue::fromText(RegType::Sz, textForm(data)));
    case regcode::ExpandSz:
        return setValue(root, keyPath, name, RegValue::fromText(RegType::ExpandSz, textForm(data)));
    case regcode::Dword: {
        const std::optional<qint32> n = numberForm(data);
        // Text that is not a whole number, such as "12a", fails with a message quoting that text,
        // and setValue is never called.
        if (!n)
            return RegWriteResult::failure(
                QStringLiteral("'%1' is not a valid integer value").arg(textForm(data)));
        return setValue(root, keyPath, name, RegValue::fromNumber(*n));
    }
    case regcode::Binary:
        // Binary stores the UTF-8 bytes of the text form, so the number 42 becomes the two bytes
        // '4' and '2'.
        return setValue(root, keyPath, name, RegValue::fromBytes(textForm(data).toUtf8()));
    default:
        return RegWriteResult::failure(regCannotWriteMessage());
    }
}

QString RegistryStore::toText(const QVariant &read)
{
    if (!read.isValid())
        return {};
    return read.toString();
}

int RegistryStore::toInt(const QVariant &read, bool *ok)
{
    bool converted = false;
    int n = 0;
    if (read.isValid()) {
        // Int variants, which include read's Dword results, convert directly. Text is trimmed
        // first, so " 17 " gives 17 and "1.5" fails.
        if (read.typeId() == QMetaType::Int)
            n = read.toInt(&converted);
        else
            n = read.toString().trimmed().toInt(&converted);
    }
    if (ok)
        *ok = converted;
    // A failed or unassigned conversion always yields 0.
    return converted ? n : 0;
}

QString runningExecutableKeyName()
{
    if (!QCoreApplication::instance())
        return QStringLiteral("Tintor");
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A ".exe" ending is dropped in any case, so "TINTOR.EXE" gives "TINTOR".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    // A name that becomes empty, such as a file called ".exe", falls back to "Tintor".
    return name.isEmpty() ? QStringLiteral("Tintor") : name;
}

QString RegistryStore::executableKeyName() const
{
    return executableName_.isEmpty() ? runningExecutableKeyName() : executableName_;
}

void RegistryStore::setExecutableKeyName(const QString &name)
{
    executableName_ = name;
}

QString programRegistrationKeyPath(const QString &programName)
{
    return QStringLiteral("Software\\Ferovan\\") + programName;
}

QString programKeyPath()
{
    return QStringLiteral("Software\\Ferovan\\Tintor");
}

QString RegistryStore::editFieldKeyPath() const
{
    return programRegistrationKeyPath(executableKeyName());
}

QString RegistryStore::windowKeyPath(const QString &component) const
{
    // Example: executable "Tintor" and component "Main" give Software\Ferovan\Tintor\Window\Main.
    return QStringLiteral("Software\\Ferovan\\%1\\Window\\%2").arg(executableKeyName(), component);
}

} // namespace tintor
