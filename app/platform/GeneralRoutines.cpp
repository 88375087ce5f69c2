/*
 * Gathers the shared helpers: version text from build-time numbers, program registration and
 * subfolder lookup through a RegistryStore, and text, colour, address and sign conversions.
 * registerProgram and programSubfolder use the same registration key, so the PrgDir written at
 * start is the base that later subfolder lookups resolve against. Failures worth telling the
 * operator go through OperatorDialogs with language messages.
 */
#include "GeneralRoutines.h"

#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProgramFolder.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStringDecoder>
#include <filesystem>
#include <system_error>

#ifndef TINTOR_VERSION_MAJOR
// A build that does not define the version numbers gets 0.0.0, and build 0.
#define TINTOR_VERSION_MAJOR 0
#define TINTOR_VERSION_MINOR 0
#define TINTOR_VERSION_PATCH 0
#endif
#ifndef TINTOR_VERSION_BUILD
#define TINTOR_VERSION_BUILD 0
#endif

namespace tintor
{

QString programVersionText(int form)
{
    switch (form) {
    case 3:
        return QStringLiteral("%1.%2.%3")
            .arg(TINTOR_VERSION_MAJOR)
            .arg(TINTOR_VERSION_MINOR)
            .arg(TINTOR_VERSION_PATCH);
    case 4:
        return QStringLiteral("%1.%2.%3.%4")
            .arg(TINTOR_VERSION_MAJOR)
            .arg(TINTOR_VERSION_MINOR)
            .arg(TINTOR_VERSION_PATCH)
            .arg(TINTOR_VERSION_BUILD);
    default:
        return QStringLiteral("%1.%2").arg(TINTOR_VERSION_MAJOR).arg(TINTOR_VERSION_MINOR);
    }
}

RegWriteResult registerProgram(const QString &name, RegistryStore &store)
{
    const QString key = programRegistrationKeyPath(name);
    // PrgDir is written first; when it fails, Version is not attempted and that failure is
    // returned.
    RegWriteResult result
        = store.write(RegRoot::LocalMachine, key, QStringLiteral("PrgDir"), programFolder(), regcode::Sz);
    if (!result)
        return result;
    return store.write(
        RegRoot::LocalMachine, key, QStringLiteral("Version"), programVersionText(4), regcode::Sz);
}

QString programSubfolder(const QString &subfolder, const QString &programName, RegistryStore &store,
    OperatorDialogs &dialogs, const LanguageTexts &texts)
{
    QString base = RegistryStore::toText(
        store.read(RegRoot::LocalMachine, programRegistrationKeyPath(programName), QStringLiteral("PrgDir")));
    // A missing or empty PrgDir falls back to the running program's folder.
    if (base.isEmpty())
        base = programFolder();
    // Per the header's layout, base "/opt/x" and subfolder "LOG" give "/opt/x/LOG/".
    const QString folder = withTrailingSeparator(withTrailingSeparator(base) + subfolder);
    std::error_code error;
    const std::filesystem::path path(folder.toStdString());
    if (!std::filesystem::is_directory(path, error)) {
        error.clear();
        std::filesystem::create_directories(path, error);
        // The second check reports a path that is still no folder even when no error code was set.
        if (error || !std::filesystem::is_directory(path)) {
            // Without an error code the not-a-directory code is shown; the folder text is returned
            // either way.
            const int code = error ? error.value() : static_cast<int>(std::errc::not_a_directory);
            dialogs.errorMessage(texts, 218, QStringLiteral(" %1").arg(code));
        }
    }
    return folder;
}

QString localDecimalText(const QString &text, const QLocale &locale)
{
    QString result = text;
    const QString separator = locale.decimalPoint();
    // With "." as the separator only the trimming applies.
    if (separator != QLatin1String("."))
        result.replace(QLatin1Char('.'), separator);
    return result.trimmed();
}

QString localDecimalText(const QString &text)
{
    return localDecimalText(text, QLocale());
}

QString decodeFileText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // A single invalid UTF-8 byte sends the whole content to Latin-1, which accepts every byte
    // sequence.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString quoteSubstitution(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QChar(0x01));
    return result;
}

ColourBytes colourSplit(std::uint32_t colour)
{
    return { static_cast<std::uint8_t>(colour & 0xff), static_cast<std::uint8_t>((colour >> 8) & 0xff),
        static_cast<std::uint8_t>((colour >> 16) & 0xff) };
}

std::optional<std::array<std::uint8_t, 4>> ipv4Check(const QString &text)
{
    if (text.size() < 7 || text.size() > 15)
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes {};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            // Only ASCII digits pass, and three of them reach at most 999, so the sum cannot
            // overflow; leading zeros such as "001" are accepted.
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return std::nullopt;
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

std::uint8_t Sign(std::uint8_t defaultValue, double number)
{
    if (number > 0)
        return 1;
    if (number < 0)
        return 255;
    // Reached for zero and for NaN, which compares false both ways.
    return defaultValue;
}

bool openFile(FileOpener &opener, const QString &file, const QString &parameters, bool warn,
    OperatorDialogs &dialogs, const LanguageTexts &texts)
{
    if (warn && !QFileInfo::exists(file))
        dialogs.error(texts.message(217) + QStringLiteral(" %1.").arg(file));
    // The warning does not stop the call: the file is handed to the opener whether or not it
    // exists, with parameters split by QProcess's quoting rules.
    return opener.open(file, QProcess::splitCommand(parameters));
}

} // namespace tintor
