#pragma once

#include <QString>
#include <QtGlobal>
#include <string_view>

namespace tintor
{

class ServiceStatusBar;

// The service log of the head link: every line of the service pane, appended as a text line to
// the file the service window's table panel names (the measurement table's name, "Default" when
// there is none) with ".log" behind it. The file is created when missing and closed after each
// line, so a log read or copied while the program runs is always complete.
class ServiceLog
{
public:
    // The log is started afresh beyond this size; the previous ones stay as "<name>_old1.log"
    // (newest) to "<name>_old<Archives>.log", so line noise cannot fill the disk.
    static constexpr qint64 DefaultLimit = qint64(8) << 20;
    static constexpr int Archives = 4;

    explicit ServiceLog(ServiceStatusBar &status);

    // Folder for a log whose name is not an absolute path.
    void setFolder(const QString &folder) { folder_ = folder; }
    void setLimit(qint64 bytes) { limit_ = bytes; }
    // The file the next line goes to; sets the table panel to "Default" when it is empty.
    QString path();
    // Appends one line; a place that is not the program's own (a link to another file) is left alone.
    void write(std::string_view line);

private:
    void archive(const QString &path);

    ServiceStatusBar &status_;
    QString folder_;
    qint64 limit_ = DefaultLimit;
};

} // namespace tintor
