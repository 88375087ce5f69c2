// tintor-presssim: plays the press on the other end of Tintor's serial channel, on a
// pseudo-terminal.
#include "PressPeer.h"
#include "PseudoTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <unistd.h>

namespace
{

// Result of parse: a non-empty error makes main print it with the usage and exit 2, and answered
// means help or version was already printed and main exits 0 without starting the peer.
struct Parsed {
    tintor::presssim::PressPeerOptions options;
    QString usage;
    QString error;
    bool answered = false;
};

// Reads the command line into PressPeerOptions and returns at the first problem, so options after
// a failing one keep their defaults.
Parsed parse(const QStringList &arguments)
{
    Parsed result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the press on Tintor's serial channel on a new pseudo-terminal, whose path it prints "
        "first. Reports each line received on standard output (RECORD ink head patch density "
        "difference sheet colour, CONNECTED ..., TEST, BAD ...). Control lines on standard input: "
        "connect | value ANI|CYL|VIS UNIT DIGIT VALUE | raw TEXT | quit."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Make a link PATH to the terminal (removed at the end)."), QStringLiteral("PATH"));
    const QCommandLineOption valuesOption(QStringLiteral("values-every"),
        QStringLiteral("Send anilox, cylinder and viscosity values of the next unit every MS ms (0: never)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption unitsOption(QStringLiteral("units"),
        QStringLiteral("Colour units the values go round (1 to 16, default 4)."), QStringLiteral("N"),
        QStringLiteral("4"));
    const QCommandLineOption connectOption(
        QStringLiteral("connect"), QStringLiteral("Ask CONNECT at the start."));
    const QCommandLineOption traceOption(
        QStringLiteral("trace"), QStringLiteral("Every received line as hex on standard error."));
    parser.addOptions({ linkOption, valuesOption, unitsOption, connectOption, traceOption });
    // The help text is taken before parsing so that it is also available for an error message.
    result.usage = parser.helpText();
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << result.usage;
        result.answered = true;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        result.answered = true;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error
            = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst());
        return result;
    }
    bool ok = false;
    result.options.valuesEvery = parser.value(valuesOption).toInt(&ok);
    // toInt fails on text such as "5s", and the bound keeps the value to one hour, e.g. 3600001 is
    // refused.
    if (!ok || result.options.valuesEvery < 0 || result.options.valuesEvery > 3600000) {
        result.error = QStringLiteral("--values-every takes 0 to 3600000 ms");
        return result;
    }
    result.options.units = parser.value(unitsOption).toInt(&ok);
    if (!ok || result.options.units < 1 || result.options.units > 16) {
        result.error = QStringLiteral("--units takes 1 to 16");
        return result;
    }
    result.options.link = parser.value(linkOption);
    result.options.connect = parser.isSet(connectOption);
    result.options.trace = parser.isSet(traceOption);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tintor-presssim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTOR_VERSION));
    using tintor::tools::TerminalLink;

    const Parsed parsed = parse(QCoreApplication::arguments());
    if (!parsed.error.isEmpty()) {
        QTextStream(stderr) << "tintor-presssim: " << parsed.error << "\n\n" << parsed.usage;
        return 2;
    }
    if (parsed.answered)
        return 0;

    tintor::presssim::PressPeer peer(parsed.options);
    QString path;
    QString error;
    // start creates the pseudo-terminal and fills path with its name, which the link and the first
    // output line both need.
    if (!peer.start(path, error)) {
        QTextStream(stderr) << "tintor-presssim: " << error << '\n';
        return 1;
    }
    // The link is made only after start, because it points to the path start returned; a failed
    // link ends the program with 1.
    if (!parsed.options.link.isEmpty() && !TerminalLink::create(parsed.options.link, path, error)) {
        QTextStream(stderr) << "tintor-presssim: " << error << '\n';
        return 1;
    }
    TerminalLink::exitOnSignals();
    {
        // The terminal path is the first line on standard output, flushed at once so that a
        // process reading the output can open the terminal before any report arrives.
        QTextStream out(stdout);
        out << path << '\n';
        out.flush();
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray controlText;
    // Control lines arrive in arbitrary chunks: bytes are collected in controlText and each
    // complete line is handed to the peer.
    QObject::connect(&input, &QSocketNotifier::activated, [&peer, &input, &controlText] {
        char buffer[1024];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // End of file or a read error disables the notifier so it stops firing, while the peer
        // keeps serving the terminal.
        if (n <= 0) {
            input.setEnabled(false); // standard input closed: keep playing
            return;
        }
        controlText.append(buffer, n);
        // Each newline-terminated line is passed without its '\n', and the rest stays for the next
        // read, e.g. "connect\nval" runs "connect" and keeps "val".
        for (qsizetype end = controlText.indexOf('\n'); end >= 0; end = controlText.indexOf('\n')) {
            peer.control(QString::fromLocal8Bit(controlText.left(end)));
            controlText.remove(0, end + 1);
        }
        // Text without a newline is dropped once it exceeds 4096 bytes, so the buffer stays
        // bounded.
        if (controlText.size() > 4096)
            controlText.clear();
    });

    // The summary and the link removal run only after the event loop returns.
    const int result = app.exec();
    QTextStream(stderr) << "tintor-presssim: " << peer.summary() << '\n';
    TerminalLink::remove();
    return result;
}
