#pragma once

#include <QStringList>
#include <QTextStream>
#include <vector>

namespace tintor::tool
{

// One subcommand of the service tool. run returns the process exit code.
struct ToolCommand {
    using Run = int (*)(const QStringList &arguments, QTextStream &in, QTextStream &out, QTextStream &err);
    const char *name;
    const char *usage; // arguments and a one-line description, shown by "tintor-tool help"
    Run run;
};

// Subcommands register themselves from their own file:
//   static const tintor::tool::ToolCommandRegistration registration{{"frame", "LINE...  ...", runFrame}};
std::vector<ToolCommand> &ToolCommands();

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(const ToolCommand &command) { ToolCommands().push_back(command); }
};

// Exit codes shared by the subcommands.
inline constexpr int ExitOk = 0;
inline constexpr int ExitInvalidInput = 1;
inline constexpr int ExitUsage = 2;

} // namespace tintor::tool
