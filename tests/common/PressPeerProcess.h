#pragma once
// The press peer (tintor-presssim) as a process on a pseudo-terminal of its own, with its reports.

#include "TestSupport.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace tintor::test
{

class PressPeerProcess
{
public:
    // Starts the peer with a link `link` to its terminal and waits until it names the terminal.
    bool start(const QString &link, const QStringList &extra = {}, int timeoutMs = 10000)
    {
        process_ = std::make_unique<QProcess>();
        QObject::connect(process_.get(), &QProcess::readyReadStandardOutput,
            [this] { output_ += process_->readAllStandardOutput(); });
        QObject::connect(process_.get(), &QProcess::readyReadStandardError,
            [this] { trace_ += process_->readAllStandardError(); });
        process_->start(
            binFile(QStringLiteral("tintor-presssim")), QStringList { "--trace", "--link", link } + extra);
        if (!process_->waitForStarted(10000))
            return false;
        return waitUntil([this] { return output_.contains('\n'); }, timeoutMs);
    }
    // A control line ("connect", "value VIS 3 1 0450", "raw ...").
    void control(const QByteArray &line) { process_->write(line + "\n"); }
    void kill()
    {
        process_->kill();
        process_->waitForFinished(5000);
    }
    ~PressPeerProcess()
    {
        if (process_ && process_->state() != QProcess::NotRunning)
            kill();
    }
    // The lines the peer reported ("RECORD ...", "CONNECTED ...", "TEST", "BAD ...").
    QStringList reports(const QString &prefix = {}) const
    {
        QStringList lines;
        for (const QByteArray &line : output_.split('\n').mid(1))
            if (!line.isEmpty() && line.startsWith(prefix.toLatin1()))
                lines << QString::fromLatin1(line);
        return lines;
    }
    // The lines received, byte for byte, in order.
    QByteArrayList receivedLines() const
    {
        QByteArrayList lines;
        for (const QByteArray &line : trace_.split('\n'))
            if (line.startsWith("RX "))
                lines << QByteArray::fromHex(line.mid(3));
        return lines;
    }

private:
    std::unique_ptr<QProcess> process_;
    QByteArray output_;
    QByteArray trace_;
};

} // namespace tintor::test
