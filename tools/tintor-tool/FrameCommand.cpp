// "tintor-tool frame": decodes measurement frames and shows what the engine makes of them.
#include "Colorimetry.h"
#include "MeasurementFrame.h"
#include "ToolCommand.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace tintor::tool
{

namespace
{

// Serializes a one-element JSON array and strips its brackets, which leaves the text as a quoted,
// escaped JSON string, e.g. a"b becomes ["a\"b"] and then "a\"b".
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Three decimals are ample for densities x 1000 and L*a*b*.
QString number(double value)
{
    // A result of zero, also a negative zero such as the one -0.0004 rounds to, is written as 0.0,
    // so "-0" never appears.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', QLocale::FloatingPointShortest);
}

// Joins the formatted values into a JSON array; the container only needs size() and operator[].
template <typename Container, typename Format> QString list(const Container &values, Format format)
{
    QString text = QStringLiteral("[");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += format(values[i]);
    }
    return text + QLatin1Char(']');
}

// Builds one JSON object per frame: the raw fields, then the spectral curve made from the frame's
// channels and the values derived from that curve.
QString describe(const MeasurementFrame &frame)
{
    SpectralCurve curve {};
    SpectralAxis axis {};
    // Only the first SpectralChannels wavelengths of ChannelWavelengths are paired with the
    // frame's channels.
    BuildSpectralCurve(std::span<const int>(ChannelWavelengths).first(SpectralChannels), frame.channels, 400,
        700, 10, curve, axis);
    const Lab lab = CurveToLab(curve);
    const auto integer = [](int v) { return QString::number(v); };
    // Each arg fills the lowest placeholder still left, so the order of the arg calls must follow
    // %1 to %12; head and patch are shown counted from 1.
    return QStringLiteral(
        "{\"head\":%1,\"patch\":%2,\"repeat\":%3,\"trigger\":%4,\"channels\":%5,\"speed\":%6,"
        "\"ref\":%7,\"visual_density\":%8,\"display_colour\":%9,\"axis\":%10,\"curve\":%11,"
        "\"lab\":%12}")
        .arg(frame.head + 1)
        .arg(frame.patch + 1)
        .arg(frame.repeatCounter)
        .arg(frame.triggerIndex)
        .arg(list(frame.channels, integer))
        .arg(frame.speed)
        .arg(frame.reference)
        .arg(RoundHalfEven(VisualDensity(curve)))
        .arg(DisplayColour(curve))
        .arg(list(axis, integer))
        .arg(list(curve, number))
        .arg(list(std::array<double, 3> { lab.L, lab.a, lab.b }, number));
}

// Decodes each argument as one frame, or each line of the input when there are no arguments; every
// line is processed even after an error, but any invalid line makes the exit code 1.
int runFrame(const QStringList &arguments, QTextStream &in, QTextStream &out, QTextStream &)
{
    bool allValid = true;
    auto handle = [&](const QString &line) {
        FrameError error = FrameError::None;
        const auto frame = DecodeMeasurementFrame(QStringView(line), &error);
        if (frame) {
            out << describe(*frame) << '\n';
        } else {
            allValid = false;
            out << "{\"error\":" << jsonString(QString::fromLatin1(FrameErrorText(error)))
                << ",\"line\":" << jsonString(line) << "}\n";
        }
    };
    // Removes every trailing CR and LF, so "frame\r\n" and "frame" decode alike.
    auto withoutLineEnd = [](QString line) {
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    };
    if (!arguments.isEmpty()) {
        for (const QString &line : arguments)
            handle(withoutLineEnd(line));
    } else {
        // Frames are ASCII: lines are cut as bytes and read as Latin-1, so that a stray byte of
        // line noise never joins two lines.
        QIODevice *input = in.device();
        // When the text stream has no device, standard input is opened directly.
        QFile standardInput;
        if (!input) {
            standardInput.open(stdin, QIODevice::ReadOnly);
            input = &standardInput;
        }
        // readLine returns an empty array only at the end of input, because a blank line still
        // holds its '\n'.
        for (QByteArray bytes = input->readLine(); !bytes.isEmpty(); bytes = input->readLine()) {
            const QString line = withoutLineEnd(QString::fromLatin1(bytes));
            if (!line.isEmpty()) // blank lines between frames, also CR LF ones, are skipped
                handle(line);
        }
    }
    return allValid ? ExitOk : ExitInvalidInput;
}

// Construction at static initialization adds the command to ToolCommands.
const ToolCommandRegistration registration { { "frame",
    "LINE...  decode 99-character measurement frames (or lines on standard input) to JSON", runFrame } };

} // namespace

} // namespace tintor::tool
