#include "StripFileImport.h"

#include "ReferenceDensity.h"
#include "StripFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tintor
{

std::optional<QStringList> StripFileImport::readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Strip files are short; anything much larger is not one.
    const QByteArray bytes = file.read(4 * 1024 * 1024 + 1);
    if (bytes.size() > 4 * 1024 * 1024 || bytes.contains('\0'))
        return std::nullopt;
    QString text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList StripFileImport::listFolder(const QString &folder) const
{
    QStringList names;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({ QStringLiteral("*.vis") },
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        const std::optional<QStringList> lines = readLines(info.filePath());
        if (!lines || lines->size() < MinimumLines)
            continue;
        bool ok = false;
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
    if (dot >= 0)
        t.replace(dot, 1, locale_.decimalPoint());
    bool ok = false;
    QLocale plain = locale_;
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
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".."))
        return LoadStatus::Unreadable;
    const std::optional<QStringList> lines = readLines(QDir(folder).filePath(name + QStringLiteral(".vis")));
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
    if (lines.at(0) != name)
        return LoadStatus::NameMismatch;
    bool ok = false;
    buffer.fieldCount = lines.at(1).trimmed().toInt(&ok);
    if (!ok)
        return LoadStatus::TooShort;
    buffer.stripName = lines.at(2).trimmed();
    buffer.stripNumber = strips.stripNumberOf(buffer.stripName);
    if (buffer.stripNumber == 0)
        return LoadStatus::StripUnknown;
    buffer.cmyk = lines.at(3).trimmed().toInt() == 1;
    const int blocks = std::min<int>((lines.size() - HeaderLines) / BlockLines, PatchSlots);
    for (int k = 0; k < blocks; ++k) {
        const int base = HeaderLines + k * BlockLines;
        auto line = [&](int offset) { return lines.at(base + offset); };
        Entry e;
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
        if (!good)
            break;
        QString reason;
        const std::optional<int32_t> reference = ReferenceHundredths(*ref, &reason);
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
    for (int f = 1; f <= PatchSlots; ++f) {
        const Entry &e = buffer.entries[size_t(f - 1)];
        JobRecipe::Field &field = job.field(h, f);
        field.colour = e.colour;
        field.filter = uint8_t(std::clamp(e.filter, 0, 255));
        field.comment = e.comment;
        field.solidField = e.solidField;
        field.mode = uint8_t(e.mode == 1 ? 1 : 0);
        field.prealarm = uint8_t(std::clamp(e.prealarm, 0, 255));
        field.alarm = uint8_t(std::clamp(e.alarm, 0, 255));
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
    const int count = triggers == 1 ? buffer.fieldCount : stripFieldCount;
    job.head(h).fieldCount = uint8_t(std::clamp(count, 0, PatchSlots));
    return true;
}

} // namespace tintor
