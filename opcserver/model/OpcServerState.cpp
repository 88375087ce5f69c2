/*
 * Puts the sOPC server singleton over the address space. One constructor owns a system clock, a
 * stderr log and a thread tick driver, while the test constructor borrows injected ones. The other
 * methods forward to the server.
 */
#include "OpcServerState.h"

// The owned clock, log and tick driver and the address space are declared before server_, so they
// exist when server_ is built from them and outlive it on destruction.
OpcServerState::OpcServerState(const PatchValueStore &store)
    : ownClock_(std::make_unique<SystemOpcClock>())
    , ownLog_(std::make_unique<StderrOpcLog>())
    , ownTicks_(std::make_unique<ThreadTickDriver>())
    , addressSpace_(store)
    , server_(&addressSpace_, *ownClock_, *ownLog_, *ownTicks_)
{
    server_.setIdentity(ProgId, Description);
}

OpcServerState::OpcServerState(
    const PatchValueStore &store, const OpcClock &clock, OpcLog &log, GroupTickDriver &ticks)
    : addressSpace_(store)
    , server_(&addressSpace_, clock, log, ticks)
{
    server_.setIdentity(ProgId, Description);
}

OpcServerState::~OpcServerState() = default;

void OpcServerState::run()
{
    server_.Run();
}

bool OpcServerState::running() const
{
    return server_.running();
}

int OpcServerState::clientCount() const
{
    return server_.clientCount();
}

int OpcServerState::groupCount() const
{
    return server_.groupCount();
}

void OpcServerState::notifyShutdown()
{
    // Every client gets the same fixed reason text.
    server_.shutdownClients(ShutdownReason);
}

HRESULT OpcServerState::createServerObject(REFIID riid, void **object)
{
    return server_.createServerObject(riid, object);
}
