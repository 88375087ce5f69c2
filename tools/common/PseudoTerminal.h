#pragma once
// The pseudo-terminal of a tool that plays a device for Tintor: the tool keeps the master end, the
// program opens the slave end by its path or by a link the tool makes to it.

#include <QString>

namespace tintor::tools
{

// Raw bytes, no echo, no translation; baudRate > 0 sets that rate (for a real serial line).
bool makeRaw(int fd, int baudRate);

// A new pseudo-terminal, non-blocking on both ends, the slave end raw and held open so that the
// terminal stays usable while the program opens and closes it.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    QString path; // of the slave end

    bool open(QString &error);
    void close();
};

// A symbolic link at a path of the caller's choice to the terminal, removed again when the tool
// ends, also by SIGTERM, SIGINT or SIGHUP. One per process.
class TerminalLink
{
public:
    static bool create(const QString &link, const QString &target, QString &error);
    // SIGTERM, SIGINT and SIGHUP end the tool at once, removing the link if there is one.
    static void exitOnSignals();
    static void remove();
};

} // namespace tintor::tools
