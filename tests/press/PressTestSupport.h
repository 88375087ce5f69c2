#pragma once

// What the press tests share: a clock the test moves, the options of an active OPC output, and a
// pipe server on the bare socket that answers as a test tells it and notes what it received.

#include "OpcPipeName.h"
#include "PipeSocketPlace.h"
#include "PressClock.h"
#include "PressSender.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tintor::test
{

// A press clock the test moves; each reading may also move it by a fixed step.
class TestPressClock final : public PressClock
{
public:
    explicit TestPressClock(std::uint32_t step = 0)
        : step_(step)
    {
    }
    std::uint32_t tick() const override
    {
        const std::uint32_t now = now_;
        now_ += step_;
        return now;
    }
    void advance(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t step_;
    mutable std::uint32_t now_ = 4294960000u; // close to the wrap of the tick
};

inline PressOptions opcOptions(
    PressOptions::DataSelection selection = PressOptions::DataSelection::AllPatches)
{
    PressOptions options;
    options.printSystemConnected = true;
    options.channel = Settings::PressChannel::Opc;
    options.dataSelection = selection;
    return options;
}

// A server on the bare socket, on a thread of its own: every message gets the reply that
// `answer` gives for it (the default: "OK" to everything). The messages are noted in order.
class ScriptedPipeServer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &message)>;

    explicit ScriptedPipeServer(
        const QString &pipeName, Answer answer = [](const QByteArray &) { return QByteArrayLiteral("OK"); })
        : answer_(std::move(answer))
    {
        if (tintor::inPipeSocketFolder(pipeName))
            tintor::preparePipeSocketFolder(tintor::pipeSocketFolder());
        path_ = QFile::encodeName(opcserver::opcPipeSocketPath(pipeName));
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
        started_ = ::bind(listening_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(listening_, 16) == 0 && ::pipe(stop_) == 0;
        if (started_)
            thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedPipeServer()
    {
        if (thread_.joinable()) {
            [[maybe_unused]] const auto written = ::write(stop_[1], "x", 1);
            thread_.join();
        }
        ::close(listening_);
        for (int fd : stop_)
            if (fd >= 0)
                ::close(fd);
        ::unlink(path_.constData());
    }
    ScriptedPipeServer(const ScriptedPipeServer &) = delete;
    ScriptedPipeServer &operator=(const ScriptedPipeServer &) = delete;

    bool started() const { return started_; }
    QByteArrayList messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    void serve()
    {
        for (;;) {
            pollfd polled[2] = { { stop_[0], POLLIN, 0 }, { listening_, POLLIN, 0 } };
            if (::poll(polled, 2, -1) < 0 || (polled[0].revents & POLLIN))
                return;
            const int peer = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            QByteArray message;
            char buffer[64];
            ssize_t n = 0;
            while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
                message.append(buffer, n); // until the client has ended its message
            const QByteArray reply = answer_(message);
            {
                std::lock_guard lock(mutex_);
                messages_ << message;
            }
            ::send(peer, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
            ::close(peer);
        }
    }

    Answer answer_;
    QByteArray path_;
    int listening_ = -1;
    int stop_[2] = { -1, -1 };
    bool started_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    QByteArrayList messages_;
};

} // namespace tintor::test
