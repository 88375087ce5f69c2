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
// "record": some recorded records could not be written into the table.
inline constexpr int ExitRecordsLost = 3;
// "record": the head link was lost during the recording (everything recorded was written).
inline constexpr int ExitLinkLost = 4;

} // namespace tintor::tool
