#pragma once

#include "FileOpener.h"
#include "RegistryStore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace tintor
{

class LanguageTexts;
class OperatorDialogs;

// Small routines shared by every screen.

// Version of the program: form 3 "major.minor.release", form 4 "major.minor.release.build",
// any other form "major.minor".
QString programVersionText(int form);

// Writes PrgDir (the program folder, with trailing separator) and Version (four-part text), both
// REG_SZ, under Software\Ferovan\<name>. Called at every start with "Tintor".
RegWriteResult registerProgram(const QString &name, RegistryStore &store);

// <PrgDir of program name, or the program folder when empty><subfolder>/, created when missing.
// A folder that cannot be created shows language message 218 followed by " <error code>".
// Called at every start with "LOG" and "Tintor".
QString programSubfolder(const QString &subfolder, const QString &programName, RegistryStore &store,
    OperatorDialogs &dialogs, const LanguageTexts &texts);

// Replaces every "." by the locale's decimal separator (when that is not "."), then trims spaces.
QString localDecimalText(const QString &text, const QLocale &locale);
QString localDecimalText(const QString &text);

// Text of a file written by this program (UTF-8) or by an older installation (the Windows code
// page, read as Latin-1 when the bytes are not valid UTF-8).
QString decodeFileText(const QByteArray &bytes);

// Replaces every apostrophe by the control character 0x01 (used for job names and codes).
QString quoteSubstitution(const QString &text);

// Red, green and blue of a 24-bit colour value (red in the low byte).
struct ColourBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const ColourBytes &) const = default;
};
ColourBytes colourSplit(std::uint32_t colour);

// Four decimal numbers 0..255 separated by ".", 7 to 15 characters in all.
std::optional<std::array<std::uint8_t, 4>> ipv4Check(const QString &text);

// 1, 0 or -1 (as the byte 255) by the sign of `number`; a zero number gives `defaultValue` when
// that is not zero.
std::uint8_t Sign(std::uint8_t defaultValue, double number);

// Hands a file to `opener` (a program is started with `parameters`, a document is shown by its
// viewer). With `warn` set, a missing file shows language message 217 followed by " <file>."
// first. Returns whether the file was handed on.
bool openFile(FileOpener &opener, const QString &file, const QString &parameters, bool warn,
    OperatorDialogs &dialogs, const LanguageTexts &texts);

} // namespace tintor
