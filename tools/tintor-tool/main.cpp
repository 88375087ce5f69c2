// Service tool for technicians: a small dispatcher over subcommands that register themselves.
#include "ToolCommand.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace tintor::tool
{

// Returns a function-local static, so the vector is built on the first call no matter which static
// initializer reaches it first.
std::vector<ToolCommand> &ToolCommands()
{
    static std::vector<ToolCommand> commands;
    return commands;
}

} // namespace tintor::tool

namespace
{

void printUsage(QTextStream &stream)
{
    // Plain auto takes a copy, so sorting for display leaves the registry's order untouched.
    auto commands = tintor::tool::ToolCommands();
    std::sort(commands.begin(), commands.end(),
        [](const auto &a, const auto &b) { return qstrcmp(a.name, b.name) < 0; });
    stream << "usage: tintor-tool <command> [arguments]\n\ncommands:\n";
    for (const auto &command : commands)
        stream << "  " << command.name << ' ' << command.usage << '\n';
    stream << "  help  show this text (also --help, -h)\n";
    stream << "  --version  show the version\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Drops the program name, so an empty list means no command was given.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        printUsage(err);
        return tintor::tool::ExitUsage;
    }
    // Removes the command name, so the command receives only its own arguments.
    const QString name = arguments.takeFirst();
    // Built-in names are checked before the registry, so a registered command with one of these
    // names is never reached.
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(out);
        return tintor::tool::ExitOk;
    }
    if (name == QLatin1String("--version")) {
        out << "tintor-tool " << TINTOR_VERSION << '\n';
        return tintor::tool::ExitOk;
    }
    // Linear scan in registration order; with duplicate names the first one registered wins.
    for (const auto &command : tintor::tool::ToolCommands()) {
        if (name == QLatin1String(command.name)) {
            const int code = command.run(arguments, in, out, err);
            out.flush();
            err.flush();
            return code;
        }
    }
    // An unknown name goes to stderr together with the usage text.
    err << "tintor-tool: unknown command \"" << name << "\"\n";
    printUsage(err);
    return tintor::tool::ExitUsage;
}
