/*
 * Turns the emulator's command line into the fields of HeadSimOptions. parse sets up a
 * QCommandLineParser whose help text describes the play and every option, and answers --help and
 * --version itself. It then checks each option against its range in a fixed order; the first bad
 * value sets error and ends parsing, so later fields keep their defaults. The repeatable --fault,
 * --drift and --sees values then go, in that order, through applyFault, ParseInkDrift and
 * applySees, each of which writes into the same struct.
 */
#include "HeadSimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace tintor::headsim
{

namespace
{

// Reads a comma-separated list of one to four integers into out, starting at index 0. Entries past
// the end of the list keep what they held, so --serials 70,71 leaves {70, 71, 63, 64}. Empty parts
// are skipped, so "70,,71" counts as two numbers, and each part is trimmed, so spaces after commas
// are accepted. Returns false for an empty list, for more than four parts, or for any part that is
// not a whole number from low to high.
bool parseNumbers(const QString &text, std::array<int, 4> &out, int low, int high)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok);
        if (!ok || value < low || value > high)
            return false;
        out[static_cast<size_t>(i)] = value;
    }
    return true;
}

// Accepts text only when it reads as a whole number from low to high inclusive; out is left
// untouched on failure.
bool parseInt(const QString &text, int &out, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

// Applies one --fault value split at colons, with the first part picking the kind. Repeated faults
// build on each other: each silent marks one more position, while a later garbled, or a later
// misplaced for the same head, overwrites the earlier value.
bool HeadSimOptions::applyFault(const QString &fault, QString &error)
{
    const QStringList parts = fault.split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    if (kind == QLatin1String("garbled")) {
        // A bare "garbled" keeps this default of 20 per mille; "garbled:N" overwrites it once N
        // parses.
        garbledPerMille = 20;
        if (parts.size() > 1 && !parseInt(parts.at(1), garbledPerMille, 0, 1000)) {
            error = QStringLiteral("garbled:N takes N from 0 to 1000 (per mille of bytes)");
            return false;
        }
        return true;
    }
    if (kind == QLatin1String("silent")) {
        int position = 0;
        // Exactly one argument is required, so "silent" and "silent:1:2" are both refused.
        if (parts.size() != 2 || !parseInt(parts.at(1), position, 0, 3)) {
            error = QStringLiteral("silent:P takes a head position 0 to 3");
            return false;
        }
        silent[static_cast<size_t>(position)] = true;
        return true;
    }
    if (kind == QLatin1String("stopped")) {
        stopped = true;
        return true;
    }
    if (kind == QLatin1String("misplaced")) {
        int head = 0, position = 0;
        if (parts.size() != 3 || !parseInt(parts.at(1), head, 0, 3)
            || !parseInt(parts.at(2), position, 0, 3)) {
            error = QStringLiteral("misplaced:H:P takes a head 0 to 3 and a position 0 to 3");
            return false;
        }
        // positions is indexed by head and holds where that head sits, so misplaced:0:2 puts head
        // 0 at position 2 while heads 1 to 3 keep their own places.
        positions[static_cast<size_t>(head)] = position;
        return true;
    }
    // Any other kind ends with an error that lists the accepted forms.
    error = QStringLiteral("unknown fault \"%1\" (garbled[:N], silent:P, stopped, misplaced:H:P)").arg(fault);
    return false;
}

bool HeadSimOptions::parse(const QStringList &arguments, QString &error, bool &answered)
{
    // Cleared first so that every return below, other than the help and version answers, leaves it
    // false.
    answered = false;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays one to four Tintor measuring heads on a pseudo-terminal (or a serial device).\n"
        "The first line on standard output is the device path to give to Tintor.\n"
        "While running, lines on standard input change the play:\n"
        "  speed V | silent P | talk P | garble N | misplace H P | stop-web | run-web | quit\n"
        "  ink H P D   the head at position H (0-3) prints patch P (1-64, as numbered in its frames\n"
        "              before the trigger offset) as a solid of optical density D (e.g. 1.45)\n"
        "A head keeps every trigger it was armed with (a stop command disarms them all) and sends each\n"
        "trigger's patches at their place in the repeat (delay + trigger distance + n x patch length).\n"
        "Repeat counters stand while the web stands; the heads' counters are not in step.\n"
        "A set-position command with a wrong constant field or without the link's zero byte is\n"
        "reported with --trace (\"BAD set-position\") and ignored.\n"
        "Output keeps to the link's 250 000 baud: at most about 247 frame lines a second (101 bytes of\n"
        "ten bit times each), however fast the web; a line is written whole or waits. While 25 lines\n"
        "wait, the heads skip the print repeat that passes under them (none of its frames is sent), as\n"
        "a head measures no faster than its link carries. At exit (quit) a summary of what was sent\n"
        "goes to standard error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption headsOption(QStringLiteral("heads"),
        QStringLiteral("Number of heads, 1 to 4 (positions 0 to N-1)."), QStringLiteral("N"),
        QStringLiteral("1"));
    const QCommandLineOption serialsOption(QStringLiteral("serials"),
        QStringLiteral("Serials of the heads, comma-separated (default 61,62,63,64)."),
        QStringLiteral("LIST"));
    const QCommandLineOption numbersOption(QStringLiteral("numbers"),
        QStringLiteral("First numbers of the identification lines, comma-separated (default 8 each)."),
        QStringLiteral("LIST"));
    const QCommandLineOption speedOption(QStringLiteral("speed"),
        QStringLiteral("Web speed in 0.1 m/s, 0 to 999 (default 25)."), QStringLiteral("V"),
        QStringLiteral("25"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat-length"),
        QStringLiteral(
            "Print repeat of the web in 0.1 mm (default 6000); frames come every repeat-length / speed ms."),
        QStringLiteral("R"), QStringLiteral("6000"));
    const QCommandLineOption standstillOption(QStringLiteral("standstill-interval"),
        QStringLiteral("Milliseconds between frames while the web stands (default 1000)."),
        QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption baudOption(QStringLiteral("baud"),
        QStringLiteral("Pace the output to B baud instead of the link's 250 000, 1200 to 16000000: a higher "
                       "rate plays a long run in less time (16 x 250 000 carries 8 hours of frames at the "
                       "link's fastest in 30 minutes)."),
        QStringLiteral("B"), QStringLiteral("250000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Seed of the ink model's drift and noise (default 1)."), QStringLiteral("S"),
        QStringLiteral("1"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
        QStringLiteral("Inject a fault, repeatable: garbled[:N] (N per mille of bytes replaced, default 20), "
                       "silent:P (head at position P says nothing), stopped (frames report speed 0), "
                       "misplaced:H:P (head H sits at position P)."),
        QStringLiteral("FAULT"));
    const QCommandLineOption seesOption(QStringLiteral("sees"),
        QStringLiteral("Fix what head H (1 to 4) sees on the web, repeatable: it answers only when armed "
                       "with PATCHES patches and, when LENGTH is given, that patch length (0.1 mm). "
                       "PATCHES as P1+P2+... is a strip of several triggers with those patch counts: "
                       "the head answers only while exactly these triggers are armed."),
        QStringLiteral("H:PATCHES[:LENGTH]"));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
        QStringLiteral("Serve this serial device (250 000 baud) instead of a new pseudo-terminal."),
        QStringLiteral("PATH"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Create a symbolic link PATH to the pseudo-terminal (removed at exit), so a restarted "
                       "emulator is found at the same path."),
        QStringLiteral("PATH"));
    const QCommandLineOption driftOption(QStringLiteral("drift"),
        QStringLiteral("Let one patch drift, repeatable: H:P:R makes patch P (1 to 64, the console's patch "
                       "number) of the head at position H (0 to 3) darken by R density units per minute "
                       "(negative: lighten), counted from the first arming, so its colour walks through "
                       "the pre-alarm into the alarm (e.g. 0:5:0.05 reaches +0.10 after two minutes)."),
        QStringLiteral("H:P:R"));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
        QStringLiteral("Report received bytes (\"RX <hex>\") and commands (\"CMD ...\") on standard error."));
    parser.addOptions(
        { headsOption, serialsOption, numbersOption, speedOption, repeatOption, standstillOption, baudOption,
            seedOption, faultOption, seesOption, deviceOption, linkOption, driftOption, traceOption });
    // Captured before parsing so that main can print the usage after any error, including errors
    // reported by parser.parse itself.
    usage = parser.helpText();
    // parse, unlike process, reports an unknown option or a missing value through errorText
    // instead of ending the program.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // Help and version are answered before any value is checked, so --help together with an
    // out-of-range --heads still prints the help.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << usage;
        answered = true;
        return true;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        answered = true;
        return true;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst());
        return false;
    }
    // Options that have a default value always yield text here, so an absent --heads reads as "1".
    // Options without a default are checked only when they are set.
    if (!parseInt(parser.value(headsOption), heads, 1, 4)) {
        error = QStringLiteral("--heads takes 1 to 4");
        return false;
    }
    // Without --serials the struct keeps its built-in list; a shorter list replaces only the
    // leading entries.
    if (parser.isSet(serialsOption) && !parseNumbers(parser.value(serialsOption), serials, 0, 65535)) {
        error = QStringLiteral("--serials takes up to four numbers 0 to 65535");
        return false;
    }
    if (parser.isSet(numbersOption) && !parseNumbers(parser.value(numbersOption), numbers, 0, 65535)) {
        error = QStringLiteral("--numbers takes up to four numbers 0 to 65535");
        return false;
    }
    if (!parseInt(parser.value(speedOption), speed, 0, 999)) {
        error = QStringLiteral("--speed takes 0 to 999 (0.1 m/s)");
        return false;
    }
    if (!parseInt(parser.value(repeatOption), repeatLength, 1, 65535)) {
        error = QStringLiteral("--repeat-length takes 1 to 65535 (0.1 mm)");
        return false;
    }
    if (!parseInt(parser.value(standstillOption), standstillInterval, 1, 3600000)) {
        error = QStringLiteral("--standstill-interval takes 1 to 3600000 ms");
        return false;
    }
    if (!parseInt(parser.value(baudOption), baud, 1200, 16000000)) {
        error = QStringLiteral("--baud takes 1200 to 16000000");
        return false;
    }
    // Any value that fits an unsigned 32-bit integer is accepted; a negative number or other text
    // fails.
    bool ok = false;
    seed = parser.value(seedOption).toUInt(&ok);
    if (!ok) {
        error = QStringLiteral("--seed takes a number");
        return false;
    }
    // Faults apply in command-line order, so with --fault garbled:5 --fault garbled:10 the rate
    // ends at 10.
    for (const QString &fault : parser.values(faultOption))
        if (!applyFault(fault, error))
            return false;
    // Every drift is kept, even several for the same patch; ApplyInkDrifts then adds their offsets
    // together.
    for (const QString &text : parser.values(driftOption)) {
        InkDrift drift;
        if (!ParseInkDrift(text, drift, error))
            return false;
        drifts.push_back(drift);
    }
    // A later --sees for the same head replaces the earlier one, because applySees overwrites all
    // three per-head entries.
    for (const QString &sees : parser.values(seesOption))
        if (!applySees(sees, error))
            return false;
    // Left empty when the option is absent; main checks link for emptiness before it creates the
    // symbolic link.
    device = parser.value(deviceOption);
    link = parser.value(linkOption);
    trace = parser.isSet(traceOption);
    return true;
}

// Parses H:PATCHES[:LENGTH]. For "2:8+6+4:50" the index is 1, the counts are {8, 6, 4} and the
// length is 50. For "1:8" the index is 0, the single count is 8 and the length stays 0, which
// means any length.
bool HeadSimOptions::applySees(const QString &sees, QString &error)
{
    const QStringList parts = sees.split(QLatin1Char(':'));
    int head = 0, length = 0;
    std::vector<int> counts;
    // The value needs two or three colon-separated parts and a head from 1 to 4 before any counts
    // are read.
    bool ok = (parts.size() == 2 || parts.size() == 3) && parseInt(parts[0], head, 1, 4);
    if (ok) {
        const QStringList triggers = parts[1].split(QLatin1Char('+'));
        // At most five triggers are allowed, and each count must be 1 to 64. An empty part, as in
        // "2:" or "2:8+", fails to parse.
        ok = triggers.size() <= 5;
        for (const QString &t : triggers) {
            int patches = 0;
            // Once ok is false the && skips any further parsing; counts still grows, but the error
            // path below discards it.
            ok = ok && parseInt(t, patches, 1, 64);
            counts.push_back(patches);
        }
    }
    if (ok && parts.size() == 3)
        ok = parseInt(parts[2], length, 1, 65535);
    if (!ok) {
        error
            = QStringLiteral("--sees takes H:PATCHES[:LENGTH] with H 1 to 4, PATCHES 1 to 64 (or up to five "
                             "of them joined by '+'), LENGTH 1 to 65535");
        return false;
    }
    const size_t h = static_cast<size_t>(head - 1);
    // A single count goes to seesPatches and clears the trigger list. Several counts go to
    // seesTriggers and set seesPatches to 0, so only one of the two forms is active for a head.
    seesPatches[h] = counts.size() == 1 ? counts.front() : 0;
    seesTriggers[h] = counts.size() > 1 ? counts : std::vector<int> {};
    seesLength[h] = length;
    return true;
}

} // namespace tintor::headsim
