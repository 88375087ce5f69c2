#pragma once

#include <QString>

namespace opcserver
{

// What the server window reads from the OPC object model every 500 ms.
class ServerCounts
{
public:
    virtual ~ServerCounts() = default;
    virtual int clientCount() const = 0; // server objects alive
    virtual int groupCount() const = 0; // groups of all clients
};

// What the server window asks of the OPC object model: "Run" starts the server (clients wait
// for it; starting again has no effect), and closing the window asks every connected client to
// shut down with the given reason.
class ServerControl
{
public:
    virtual ~ServerControl() = default;
    virtual void Run() = 0;
    virtual void ShutdownClients(const QString &reason) = 0;
};

// Until an object model is attached: no clients, no groups, nothing to notify.
class NoServerObjects final : public ServerCounts, public ServerControl
{
public:
    int clientCount() const override { return 0; }
    int groupCount() const override { return 0; }
    void Run() override { running_ = true; }
    void ShutdownClients(const QString &) override { }
    bool running() const { return running_; }

private:
    bool running_ = false;
};

} // namespace opcserver
