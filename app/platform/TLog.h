#pragma once

#include "WallClock.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace tintor
{

class OperatorDialogs;

// A plain-text log file kept in memory as a list of lines. Each entry is one line:
//   <number> TAB <short date> <long time> TAB <text>
// numbered from 1. With rotation on, the entry that makes the file longer than twice the line
// limit moves the oldest `limit` lines into the archive "<name>_old<k>.txt" (k = first free
// number), headed by "---- created the <date> <time> ----" and an empty line and renumbered
// from 1; the remaining lines are renumbered from 1 too.
//
// File failures are shown in the operator dialogs (error style) with the English texts "Could not create
// <path>!", "Could not open <path>!" and "Could not save <path>!"; the object stays usable and
// the next successful save writes the whole content. A file that exists but cannot be loaded is
// never rewritten: entries are appended to it and rotation waits.
class TLog
{
public:
    // File <folder><logName>.txt; the folder defaults to logFolder() (which is not created here).
    TLog(const QString &logName, OperatorDialogs &dialogs, const WallClock &clock = systemWallClock(),
        const QString &folder = {});

    void setRotation(int lineLimit);
    // Creates the file when missing, then loads it. False (after a message) on failure.
    bool open();
    // Appends one entry, saves, and archives when rotation calls for it. False when saving failed.
    bool add(const QString &text);
    // Moves the first min(n, line count) lines into the next archive file (see above).
    bool archive(int n);

    QString filePath() const { return path_; }
    const QStringList &lines() const { return lines_; }
    bool rotationOn() const { return rotation_; }
    int lineLimit() const { return lineLimit_; }

    // Locale of the time stamps (the system locale unless set).
    void setLocale(const QLocale &locale) { locale_ = locale; }
    // "<short date> <long time>" in the log's locale.
    QString stamp(const QDateTime &when) const;
    // Path of the archive that the next rotation would write.
    QString nextArchivePath() const;

private:
    bool save();
    static void renumber(QStringList &lines);
    static bool writeWhole(const QString &path, const QStringList &lines);

    QString path_;
    OperatorDialogs &dialogs_;
    const WallClock &clock_;
    QLocale locale_;
    QStringList lines_;
    QStringList archiveBuffer_;
    bool rotation_ = false;
    int lineLimit_ = 0;
    qsizetype linesOnDisk_ = -1; // lines known to match the file; -1 when unknown
    bool unreadable_ = false; // the file exists but could not be loaded: append only
};

} // namespace tintor
