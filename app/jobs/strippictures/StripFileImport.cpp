/*
 * Lists and loads strip files (".vis") from a folder and pastes a loaded file into one head of the
 * job. stripFilesIn scans the folder with POSIX calls, and readLines opens each file without
 * blocking and reads up to a byte limit or until enough lines have arrived. listFolder offers
 * names from the first lines, while load finds the listed file by its shown name and hands all its
 * lines to parse, which fills a Buffer block by block. Paste then writes the buffer into the
 * head's fields. load and parse reset the buffer first, so a file refused in its header leaves an
 * empty buffer.
 */
#include "StripFileImport.h"

#include "ReferenceDensity.h"
#include "StripFields.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tintor
{

namespace
{

// Strip files are short; anything much larger is not one.
constexpr qint64 largestStripFile = 4 * 1024 * 1024;
// The list needs the first lines only: 83 lines of a strip file take a few kilobytes.
constexpr qint64 listedHead = 64 * 1024;

// A file name as shown: UTF-8 when it is, else the bytes as Latin-1 (names written by older systems).
QString nameFromBytes(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // A single decoding error makes the whole name Latin-1.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

struct StripFileEntry {
    QByteArray path;
    QString name; // without ".vis"
};

// The regular files "*.vis" (any case, hidden ones included) of the folder, by name. FIFOs,
// sockets and devices are never listed; only names and types are read.
std::vector<StripFileEntry> stripFilesIn(const QString &folder)
{
    std::vector<StripFileEntry> entries;
    const QByteArray base = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *dir = ::opendir(base.constData());
    // A folder that cannot be opened gives an empty list.
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The name needs at least one character before ".vis", matched in any case, so "A.VIS" is
        // listed and ".vis" alone is not.
        if (name.size() <= 4 || name.right(4).toLower() != ".vis")
            continue;
        struct stat info {
        };
        // Flag 0 follows symbolic links, so a link to a regular file is listed as that file.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        // The path keeps the raw name bytes, so the file still opens when its shown name was
        // decoded as Latin-1.
        entries.push_back({ base + '/' + name, nameFromBytes(name.chopped(4)) });
    }
    ::closedir(dir);
    // Names equal apart from case keep the order readdir gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const StripFileEntry &a, const StripFileEntry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

} // namespace

std::optional<QStringList> StripFileImport::readLines(
    const QByteArray &path, qint64 head, qsizetype enoughLines)
{
    // Never a blocking open: a FIFO or device that took the name is refused, not waited on.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {
    };
    // Anything not a regular file, or larger than 4 MiB, is refused after opening.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > largestStripFile) {
        ::close(fd);
        return std::nullopt;
    }
    // The buffer holds the smaller of the file size and the byte limit.
    QByteArray bytes(static_cast<qsizetype>(std::min<qint64>(info.st_size, head)), Qt::Uninitialized);
    qsizetype got = 0;
    qsizetype lineEnds = 0;
    // Reading stops at the limit or once enough newlines are seen; a whole piece is kept, so more
    // lines than asked for may arrive.
    while (got < bytes.size() && lineEnds < enoughLines) {
        // A piece at a time: the list is satisfied by the first lines.
        const size_t piece = static_cast<size_t>(std::min<qsizetype>(bytes.size() - got, 16 * 1024));
        const ssize_t n = ::read(fd, bytes.data() + got, piece);
        // An interrupted read is retried rather than taken as the end.
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a read error stops reading and keeps what arrived.
        if (n <= 0)
            break;
        lineEnds += std::count(bytes.constData() + got, bytes.constData() + got + n, '\n');
        got += n;
    }
    ::close(fd);
    // The buffer is cut to what was read, in case the file shrank since fstat.
    bytes.truncate(got);
    // A NUL byte marks the file as not text.
    if (bytes.contains('\0'))
        return std::nullopt;
    QString text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last item, which is dropped, so "a\nb\n" gives two lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList StripFileImport::listFolder(const QString &folder) const
{
    QStringList names;
    for (const StripFileEntry &entry : stripFilesIn(folder)) {
        // Only the first 64 KiB and the header lines are needed to decide whether a file is
        // listed.
        const std::optional<QStringList> lines = readLines(entry.path, listedHead, MinimumLines);
        if (!lines || lines->size() < MinimumLines)
            continue;
        bool ok = false;
        // The second line must be an integer; the name offered is the file's first line, not its
        // file name.
        lines->at(1).trimmed().toInt(&ok);
        if (ok)
            names << lines->at(0);
    }
    return names;
}

std::optional<double> StripFileImport::decimal(const QString &text) const
{
    QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // The first dot becomes the locale's decimal point, so "1.25" reads in a comma locale.
    if (dot >= 0)
        t.replace(dot, 1, locale_.decimalPoint());
    bool ok = false;
    QLocale plain = locale_;
    // Group separators are refused, so "1,250" in an English locale fails instead of reading as
    // 1250.
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = plain.toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

StripFileImport::LoadStatus StripFileImport::load(
    const QString &folder, const QString &name, const StripLookup &strips, Buffer &buffer) const
{
    reset(buffer);
    // A name with a path separator, or "..", is refused before any folder lookup.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".."))
        return LoadStatus::Unreadable;
    // The file of that name as listed, whatever bytes its name is made of.
    const std::vector<StripFileEntry> files = stripFilesIn(folder);
    // The file is found among the listed entries by shown name, so only a listed regular ".vis"
    // file is read.
    const auto file = std::find_if(
        files.begin(), files.end(), [&name](const StripFileEntry &entry) { return entry.name == name; });
    if (file == files.end())
        return LoadStatus::Unreadable;
    // The line limit equals the byte limit, so the whole file, up to 4 MiB, is read.
    const std::optional<QStringList> lines = readLines(file->path, largestStripFile, largestStripFile);
    if (!lines)
        return LoadStatus::Unreadable;
    return parse(*lines, name, strips, buffer);
}

StripFileImport::LoadStatus StripFileImport::parse(
    const QStringList &lines, const QString &name, const StripLookup &strips, Buffer &buffer) const
{
    reset(buffer);
    if (lines.size() < MinimumLines)
        return LoadStatus::TooShort;
    // The first line must equal the name the file was chosen by.
    if (lines.at(0) != name)
        return LoadStatus::NameMismatch;
    bool ok = false;
    buffer.fieldCount = lines.at(1).trimmed().toInt(&ok);
    if (!ok)
        return LoadStatus::TooShort;
    buffer.stripName = lines.at(2).trimmed();
    buffer.stripNumber = strips.stripNumberOf(buffer.stripName);
    // A strip name the lookup does not know gives 0 and refuses the file.
    if (buffer.stripNumber == 0)
        return LoadStatus::StripUnknown;
    // Only a line reading 1 means CMYK; any other text, including a non-number, reads as 0.
    buffer.cmyk = lines.at(3).trimmed().toInt() == 1;
    // Only complete blocks after the header count, at most PatchSlots; a trailing partial block is
    // ignored.
    const int blocks = std::min<int>((lines.size() - HeaderLines) / BlockLines, PatchSlots);
    for (int k = 0; k < blocks; ++k) {
        const int base = HeaderLines + k * BlockLines;
        auto line = [&](int offset) { return lines.at(base + offset); };
        Entry e;
        // The block's first line must be a number but is not kept.
        bool good = decimal(line(0)).has_value();
        const std::optional<double> ref = decimal(line(1));
        good = good && ref;
        bool okFilter = false, okSolid = false, okMode = false, okPre = false, okAlarm = false,
             okColour = false;
        e.filter = line(2).trimmed().toInt(&okFilter);
        e.solidField = line(3).trimmed().toInt(&okSolid);
        e.mode = line(4).trimmed().toInt(&okMode);
        e.prealarm = line(5).trimmed().toInt(&okPre);
        e.alarm = line(6).trimmed().toInt(&okAlarm);
        e.comment = line(7);
        e.colour = line(8).trimmed().toInt(&okColour);
        good = good && okFilter && okSolid && okMode && okPre && okAlarm && okColour;
        for (int p = 0; good && p < SpectralPoints; ++p) {
            const std::optional<double> v = decimal(line(9 + p));
            good = v.has_value();
            if (good)
                e.curve[p] = *v;
        }
        for (int p = 38; good && p <= 68; ++p)
            good = decimal(line(p)).has_value();
        // The first bad block ends parsing; earlier blocks stay and the buffer is still marked
        // loaded.
        if (!good)
            break;
        QString reason;
        const std::optional<int32_t> reference = ReferenceHundredths(*ref, &reason);
        // A reference that cannot be converted to hundredths empties the whole buffer, and refusal
        // holds the reason.
        if (!reference) {
            reset(buffer);
            buffer.refusal = QStringLiteral("Strip file %1, field %2: %3. The file is not loaded.")
                                 .arg(name)
                                 .arg(k + 1)
                                 .arg(reason);
            return LoadStatus::BadReference;
        }
        e.referenceDensity = *ref;
        e.reference = *reference;
        e.hasCurve = true;
        buffer.entries[k] = e;
        // blocks counts the good blocks read so far.
        buffer.blocks = k + 1;
    }
    buffer.loaded = true;
    return LoadStatus::Loaded;
}

bool StripFileImport::Paste(
    const Buffer &buffer, JobRecipe &job, int h, int stripPosition, int triggers, int stripFieldCount)
{
    if (!buffer.loaded || stripPosition <= 0 || h < 1 || h > HeadPositions)
        return false;
    // Every slot is written, whether or not a block of the file filled it.
    for (int f = 1; f <= PatchSlots; ++f) {
        const Entry &e = buffer.entries[size_t(f - 1)];
        JobRecipe::Field &field = job.field(h, f);
        field.colour = e.colour;
        field.filter = uint8_t(std::clamp(e.filter, 0, 255));
        field.comment = e.comment;
        field.solidField = e.solidField;
        // Mode 1 stays 1; any other value becomes 0.
        field.mode = uint8_t(e.mode == 1 ? 1 : 0);
        field.prealarm = uint8_t(std::clamp(e.prealarm, 0, 255));
        field.alarm = uint8_t(std::clamp(e.alarm, 0, 255));
        // Fields run in order, so a field with solid field 0 takes filter, colour and curve from
        // the already pasted field 1.
        if (e.solidField != 0) {
            field.reference = e.reference;
            field.spectrum.clear();
            for (int p = 0; p < SpectralPoints; ++p)
                field.spectrum.addPoint(400 + 10 * p, e.curve[size_t(p)]);
        } else {
            StripFields::ResetField(job, h, f, true);
        }
    }
    job.head(h).strip = stripPosition;
    // A single-trigger strip takes the file's field count; otherwise the strip's own count is
    // used, clamped to 0..PatchSlots.
    const int count = triggers == 1 ? buffer.fieldCount : stripFieldCount;
    job.head(h).fieldCount = uint8_t(std::clamp(count, 0, PatchSlots));
    return true;
}

} // namespace tintor
