#pragma once

#include "ListenerClock.h"
#include "PipeConversation.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace opcserver
{

class PipeServerModel;

// The pipe listener: its own thread owns the server socket and every client connection, one
// message per connection. The socket is a byte stream, so a message ends when the client
// closes its sending side, when 39 bytes have arrived, or when no further byte came for 100 ms;
// a client that sends nothing for a second is dropped without a reply. Connections are served
// side by side, so a stalled client never holds up the next one.
//
// The reply follows PipeConversation. Every change of the store and of the data symbol is
// handed to the model's thread (the user-interface thread) and the listener waits until it is
// done: "CLEAR" empties the store before it is answered; a record is answered first and stored
// afterwards, so a record with head 0 or patch 65 is answered "OK" and stores nothing.
//
// The socket file is looked at every checkMs: when it was removed or replaced, the socket is made
// again. At the end the file is removed only while it is still this listener's own.
class PipeListener
{
public:
    struct Limits {
        int messageIdleMs = 100; // a message ends after this long without a further byte
        int silentClientMs = 1000; // a client without any byte for this long is dropped
        int retryMs = 1000; // a socket that could not be created is tried again after this long
        int checkMs = 1000; // the socket file is looked at this often and made again when it is gone
        int maxClients = 256; // connections beyond wait in the backlog
    };

    PipeListener(QString pipeName, PipeServerModel &model, const ListenerClock &clock);
    PipeListener(QString pipeName, PipeServerModel &model, const ListenerClock &clock, Limits limits);
    ~PipeListener();
    PipeListener(const PipeListener &) = delete;
    PipeListener &operator=(const PipeListener &) = delete;

    // Creates the socket and starts the thread. Returns false with a reason when the socket
    // could not be created now (what stands at its name, or why the system refused it); the
    // thread then keeps trying. A name without '/' puts the socket into the pipe folder, which is
    // made for this user alone first.
    bool start(QString *error = nullptr);
    // Ends the thread and removes the socket. A hand-over in progress is abandoned.
    void stop();
    // Makes the thread look at the clock again (tests that move the clock call it).
    void wake();

    bool listening() const { return listenFd_.load() >= 0; }
    const QString &pipeName() const { return pipeName_; }
    QString socketPath() const;

    quint64 messagesAnswered() const { return messagesAnswered_.load(); }
    quint64 clientsDropped() const { return clientsDropped_.load(); }
    // The reply of the last message (the thread's copy, read after the thread went idle).
    QByteArray lastReply() const;
    // Why the socket could not be made the last time it was tried; empty while it listens.
    QString lastError() const;

private:
    struct Client {
        int fd = -1;
        QByteArray data;
        qint64 connectedAt = 0;
        qint64 lastByteAt = 0;
        bool ended = false; // the message is complete
        bool failed = false; // the connection broke: close without a reply
    };
    struct Handover;

    struct BoundFile {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const BoundFile &) const = default;
    };

    bool createSocket(QString *error);
    // Whether the file at the socket's name is still the socket this listener made.
    bool socketFileIsOurs() const;
    // Stops listening; removes the socket file only while it is this listener's own.
    void closeSocket();
    void run();
    void acceptClients(qint64 now);
    void readClient(Client &client, qint64 now);
    void finishMessage(Client &client);
    int pollTimeout(qint64 now) const;
    template <typename Work> void handOver(Work work);

    QString pipeName_;
    PipeServerModel &model_;
    const ListenerClock &clock_;
    Limits limits_;
    std::atomic<int> listenFd_ { -1 };
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_ { false };
    std::thread thread_;
    std::vector<Client> clients_;
    qint64 nextRetry_ = 0;
    qint64 nextCheck_ = 0;
    BoundFile boundFile_;
    PipeConversation conversation_;
    mutable std::mutex mutex_; // guards current_, lastReply_ and lastError_
    std::shared_ptr<Handover> current_;
    QByteArray lastReply_;
    QString lastError_;
    std::atomic<quint64> messagesAnswered_ { 0 };
    std::atomic<quint64> clientsDropped_ { 0 };
};

} // namespace opcserver
