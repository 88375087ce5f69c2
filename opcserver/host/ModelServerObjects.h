#pragma once

#include "ServerObjects.h"

class OpcServerState;

namespace opcserver
{

// The server window's view of the OPC object model: the counts it shows every 500 ms and the
// "Run" and shutdown requests it makes, over the program's OpcServerState.
class ModelServerObjects final : public ServerCounts, public ServerControl
{
public:
    explicit ModelServerObjects(OpcServerState &state);

    int clientCount() const override;
    int groupCount() const override;
    // Starting a running server again has no effect.
    void Run() override;
    // Every client holding a shutdown sink is asked to disconnect with this reason.
    void ShutdownClients(const QString &reason) override;

private:
    OpcServerState &state_;
};

} // namespace opcserver
