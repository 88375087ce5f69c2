/*
 * Gives typed access to values under the program key and the edit-field key by way of a
 * RegistryStore, turning each raw QVariant into text, a whole number or a flag with a fallback.
 * Typed getters route through text, number, flag or trueFalse to readProgram, which reads
 * LocalMachine at programKeyPath, and several clamp the stored value to a valid range. Writes go
 * through store_.write with the binary code, except setSzText, which uses Sz. Edit fields are read
 * from the store's edit-field key and fall back to the kEditFieldDefaults catalogue.
 */
#include "Settings.h"

#include "ProgramFolder.h"

#include <array>

namespace tintor
{

namespace
{

// One catalogue row: the edit-field control name, matched case-insensitively, and the text
// returned when the stored text is empty.
struct EditFieldEntry {
    const char *name;
    const char *defaultValue;
};

// Registry-backed edit fields with a default; every other field defaults to "".
constexpr EditFieldEntry kEditFieldDefaults[] = {
    { "eReadTag", "tintor_to[0]" },
    { "eIP", "192.168.1.2" },
    { "eSlot", "0" },
    { "eLogixTime", "250" },
    { "eQty", "10" },
    { "eSendTime", "0" },
    { "eAniloxLength", "10000" },
    { "eCylinderLength", "10000" },
    { "eViscLength", "10000" },
    { "eAniloxDelta", "20" },
    { "eCylinderDelta", "20" },
    { "eViscDelta", "20" },
    { "eViscMin", "0" },
    { "eViscMax", "255" },
    { "eMaxColorDelta", "20" },
    { "eCheckBlack", "15" },
    { "eScanTime", "30000" },
    { "eScantimeout", "2000" },
    { "eMaxColBuf", "200" },
    { "eCustomer", "" },
    { "eCont", "10" },
    { "eDev", "5" },
    { "eStop", "30" },
    { "eMaxDevCount", "20" },
    { "eErrRep", "0" },
    { "eDirPrg", "" },
};

} // namespace

Settings::Settings(RegistryStore &store)
    : store_(store)
{
}

QVariant Settings::readProgram(const QString &name) const
{
    // Each program-key read comes through here; contains relies on a missing value giving an
    // invalid QVariant.
    return store_.read(RegRoot::LocalMachine, programKeyPath(), name);
}

QString Settings::text(const QString &name) const
{
    return RegistryStore::toText(readProgram(name));
}

bool Settings::contains(const QString &name) const
{
    return readProgram(name).isValid();
}

std::optional<int> Settings::storedNumber(const QString &name) const
{
    bool ok = false;
    // ok stays false both for a missing value and for text that is not a whole number, such as
    // "12a"; both give nullopt.
    const int n = RegistryStore::toInt(readProgram(name), &ok);
    if (!ok)
        return std::nullopt;
    return n;
}

int Settings::number(const QString &name, int fallback) const
{
    return storedNumber(name).value_or(fallback);
}

bool Settings::flag(const QString &name, bool fallback) const
{
    const QVariant v = readProgram(name);
    if (!v.isValid())
        return fallback;
    // A value that is present but not "1" is off even when fallback is true, so Densonly stored as
    // "yes" reads false.
    return RegistryStore::toText(v).trimmed() == QLatin1String("1");
}

bool Settings::trueFalse(const QString &name) const
{
    const QString t = text(name).trimmed();
    // "true", "TRUE" and "1" are on; a missing value trims to "" and is off.
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

RegWriteResult Settings::setText(const QString &name, const QString &text)
{
    return store_.write(RegRoot::LocalMachine, programKeyPath(), name, text, regcode::Binary);
}

RegWriteResult Settings::setSzText(const QString &name, const QString &text)
{
    return store_.write(RegRoot::LocalMachine, programKeyPath(), name, text, regcode::Sz);
}

RegWriteResult Settings::setNumber(const QString &name, int number)
{
    return setText(name, QString::number(number));
}

RegWriteResult Settings::setFlag(const QString &name, bool on)
{
    return setText(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

RegWriteResult Settings::setTrueFalse(const QString &name, bool on)
{
    return store_.write(RegRoot::LocalMachine, programKeyPath(), name, on, regcode::Binary);
}

int Settings::numberWrittenBack(const QString &name, int fallback)
{
    const std::optional<int> stored = storedNumber(name);
    if (stored)
        return *stored;
    // Only an absent value is written back; a stored "abc" is left in place and the fallback is
    // still returned.
    if (!contains(name))
        setNumber(name, fallback);
    return fallback;
}

std::optional<int> Settings::storedMkcount() const
{
    const std::optional<int> n = storedNumber(QStringLiteral("Mkcount"));
    // Stored 0 or 5 gives nullopt, the same as a missing value.
    if (n && *n >= 1 && *n <= 4)
        return n;
    return std::nullopt;
}

int Settings::vcount() const
{
    const int v = number(QStringLiteral("Vcount"), 3);
    return v >= 1 && v <= 4 ? v : 3;
}

int Settings::colourCount() const
{
    static constexpr std::array<int, 4> counts { 4, 6, 8, 10 };
    // vcount is already limited to 1..4, so the index is 0..3; Vcount 3 gives index 2, which is 8
    // colours.
    return counts[static_cast<std::size_t>(vcount() - 1)];
}

int Settings::language() const
{
    const int l = number(QStringLiteral("Language"), 1);
    // Values 3 and 7, for example, fall back to 1.
    return l == 2 || l == 4 || l == 5 || l == 6 ? l : 1;
}

int Settings::waverange() const
{
    // Only the texts of the six list entries select one; anything else shows 10 nm.
    const QString stored = text(QStringLiteral("Waverange"));
    // The stored text must equal the decimal text exactly, so " 20" or "20.0" gives 10.
    for (const int w : { 0, 10, 20, 30, 40, 50 })
        if (stored == QString::number(w))
            return w;
    return 10;
}

int Settings::updatetimer()
{
    return numberWrittenBack(QStringLiteral("Updatetimer"), 150);
}

int Settings::maxmemo()
{
    return numberWrittenBack(QStringLiteral("Maxmemo"), 100000);
}

int Settings::keybsize() const
{
    const int k = number(QStringLiteral("Keybsize"), 100);
    // Stored 49 or 120 gives 100.
    return k >= 50 && k <= 100 ? k : 100;
}

Settings::PressChannel Settings::printCon() const
{
    const QString t = text(QStringLiteral("PrintCon")).trimmed();
    if (t == QLatin1String("0"))
        return PressChannel::Serial;
    if (t == QLatin1String("1"))
        return PressChannel::Ethernet;
    // A missing value reads as "" and selects Opc.
    return PressChannel::Opc;
}

QString Settings::mktimer() const
{
    const QString t = text(QStringLiteral("Mktimer"));
    return t.isEmpty() ? QStringLiteral("500") : t;
}

QString Settings::dataFolder() const
{
    const QString t = nexodata();
    // Only empty stored text selects the default; a stored folder is returned unchanged.
    return t.isEmpty() ? programFolder() + QStringLiteral("Data/") : t;
}

QString Settings::measFolder() const
{
    const QString t = nexomeas();
    return t.isEmpty() ? programFolder() + QStringLiteral("Meas/") : t;
}

QString Settings::stripFolder() const
{
    const QString t = nexostrip();
    return t.isEmpty() ? programFolder() + QStringLiteral("Strip/") : t;
}

QString Settings::tablePassword() const
{
    const QString t = text(QStringLiteral("TablePassword"));
    return t.isEmpty() ? QStringLiteral("ferovan") : t;
}

QString Settings::editField(const QString &controlName) const
{
    return RegistryStore::toText(store_.read(RegRoot::LocalMachine, store_.editFieldKeyPath(), controlName));
}

QString Settings::editFieldOrDefault(const QString &controlName) const
{
    const QString t = editField(controlName);
    // Empty stored text and a missing value are treated the same way.
    return t.isEmpty() ? editFieldDefault(controlName) : t;
}

int Settings::editFieldNumber(const QString &controlName) const
{
    bool ok = false;
    const int value = editFieldOrDefault(controlName).trimmed().toInt(&ok);
    // Text that is not a whole number falls back to the default's number; for example, eQty stored
    // as "ten" gives 10, and a field without a default gives "".toInt(), which is 0.
    return ok ? value : editFieldDefault(controlName).toInt();
}

RegWriteResult Settings::setEditField(const QString &controlName, const QString &text)
{
    return store_.write(RegRoot::LocalMachine, store_.editFieldKeyPath(), controlName, text, regcode::Binary);
}

QString Settings::editFieldDefault(const QString &controlName)
{
    for (const EditFieldEntry &entry : kEditFieldDefaults)
        if (controlName.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.defaultValue);
    return {};
}

} // namespace tintor
