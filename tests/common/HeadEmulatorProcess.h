#pragma once
// The head emulator (tintor-headsim) as a process on a pseudo-terminal of its own, with its trace.

#include "TestSupport.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace tintor::test
{

class HeadEmulatorProcess
{
public:
    // Starts the emulator on the pseudo-terminal `link` with `options` and `extra`, and waits until
    // it names its terminal.
    bool start(const QString &link, const QStringList &extra, int timeoutMs = 10000)
    {
        process_ = std::make_unique<QProcess>();
        QObject::connect(process_.get(), &QProcess::readyReadStandardError,
            [this] { trace_ += process_->readAllStandardError(); });
        process_->start(binFile("tintor-headsim"), options + QStringList { "--link", link } + extra);
        if (!process_->waitForStarted(10000))
            return false;
        if (!waitUntil([this] { return process_->canReadLine(); }, timeoutMs))
            return false;
        path_ = QString::fromLocal8Bit(process_->readLine()).trimmed();
        return !path_.isEmpty();
    }
    // One line of the emulator's control input ("speed 0", "misplace 0 2", ...).
    void control(const QByteArray &line) { process_->write(line + "\n"); }
    // Lets the emulator end by itself.
    void quit()
    {
        control("quit");
        process_->waitForFinished(5000);
    }
    bool running() const { return process_ && process_->state() != QProcess::NotRunning; }
    void kill()
    {
        process_->kill();
        process_->waitForFinished(5000);
    }
    ~HeadEmulatorProcess()
    {
        if (process_ && process_->state() != QProcess::NotRunning)
            kill();
    }

    // The commands the emulator understood, in order ("arm 1 2 ..."; traced as "CMD arm 1 2 ...").
    QStringList commands() const { return tracedLines("CMD "); }
    // Every byte the emulator received, as hex, in order.
    QString receivedHex() const { return tracedLines("RX ").join(' '); }
    bool traced(const QByteArray &text) const { return trace_.contains(text); }
    QByteArray trace() const { return trace_; }
    // The terminal the emulator named when it started.
    QString path() const { return path_; }

    // How the emulator runs besides its link: by default traced, at 50 m/min with 1000 mm repeats,
    // a standing web reporting every 50 ms.
    QStringList options { "--trace", "--speed", "50", "--repeat-length", "1000", "--standstill-interval",
        "50" };

private:
    QStringList tracedLines(const QByteArray &prefix) const
    {
        QStringList lines;
        for (const QByteArray &line : trace_.split('\n'))
            if (line.startsWith(prefix))
                lines.append(QString::fromLatin1(line.mid(prefix.size())));
        return lines;
    }

    std::unique_ptr<QProcess> process_;
    QByteArray trace_;
    QString path_;
};

} // namespace tintor::test
