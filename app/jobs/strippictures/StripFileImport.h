#pragma once

#include "JobRecipe.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tintor
{

// Strip files (*.vis): a plain-text layout of one strip with per-field settings and reference spectra,
// listed in the strip folder and pasted onto a head.
class StripFileImport
{
public:
    static constexpr int HeaderLines = 7;
    static constexpr int BlockLines = 79;
    static constexpr int MinimumLines = 83;

    struct Entry {
        double referenceDensity = 0.0; // as written in the file, within 0.00 to 2.99
        int32_t reference = 0; // the same in hundredths
        int filter = 0;
        int solidField = 0;
        int mode = 0;
        int prealarm = 3;
        int alarm = 5;
        QString comment;
        int colour = 16777215;
        std::array<double, SpectralPoints> curve {};
        bool hasCurve = false;
    };

    struct Buffer {
        std::array<Entry, PatchSlots> entries {};
        int fieldCount = 0; // line 1 of the file
        int blocks = 0; // field blocks read
        int stripNumber = 0; // strip number of the file's strip name, 0 = not found
        QString stripName;
        bool cmyk = false;
        bool loaded = false; // a strip of the strip table was found: the buffer can be pasted
        QString refusal; // why the file was refused (BadReference)
    };

    // BadReference: a field's reference is not a density from 0.00 to 2.99; nothing of the file
    // is kept and the buffer's refusal says which field and value.
    enum class LoadStatus { Loaded, Unreadable, NameMismatch, TooShort, StripUnknown, BadReference };

    explicit StripFileImport(QLocale locale = QLocale())
        : locale_(std::move(locale))
    {
    }

    // Names shown in the import list: the first line of every *.vis file whose second line is an
    // integer and that has at least 83 lines; unreadable or binary files are left out. Only regular
    // files are opened (a FIFO, socket or device named *.vis is passed over, never waited on), and
    // only their first lines are read (at most 64 KiB). File names that are not UTF-8 count as Latin-1.
    QStringList listFolder(const QString &folder) const;

    // Reads folder/name.vis into buffer. The strip name is looked up through stripNumberOf (0 =
    // unknown: message 269, no field read).
    class StripLookup
    {
    public:
        virtual ~StripLookup() = default;
        virtual int stripNumberOf(const QString &stripName) const = 0;
    };
    LoadStatus load(
        const QString &folder, const QString &name, const StripLookup &strips, Buffer &buffer) const;

    // Parses the lines of a file already read; same rules as load.
    LoadStatus parse(
        const QStringList &lines, const QString &name, const StripLookup &strips, Buffer &buffer) const;

    // A decimal number written with a point or the locale's separator.
    std::optional<double> decimal(const QString &text) const;

    static void reset(Buffer &buffer) { buffer = Buffer {}; }

    // Pastes a loaded buffer onto head h: every field's colour, filter, comment, solid field, mode and
    // tolerances; a field with a solid field gets the reference (density x 100) and the spectrum, one
    // without is reset from field 1. The head's strip and field count follow the file's strip
    // (stripPosition: its place in the strip table; triggers: its trigger count). False when the
    // buffer holds no strip of the table (message 269).
    static bool Paste(
        const Buffer &buffer, JobRecipe &job, int h, int stripPosition, int triggers, int stripFieldCount);

private:
    // The lines of a regular file of at most 4 MiB, of its first `head` bytes, read until at least
    // `enoughLines` lines are in; none for any other file, or one whose bytes read hold a NUL.
    static std::optional<QStringList> readLines(const QByteArray &path, qint64 head, qsizetype enoughLines);
    QLocale locale_;
};

} // namespace tintor
