#pragma once

#include "OpcEnvironment.h"
#include "TintorAddressSpace.h"
#include "sGroupThread.h"
#include "sOPC.h"

#include <memory>

class PatchValueStore;

// The OPC side of TintorOPCServer as the server window and the COM host see it:
// built once by the composition root over the patch value store, it owns the
// server singleton with the program's address space and a 20 ms thread per group.
class OpcServerState
{
public:
    explicit OpcServerState(const PatchValueStore &store);
    // For tests and benchmarks: their own clock, log and tick driver.
    OpcServerState(const PatchValueStore &store, const OpcClock &clock, OpcLog &log, GroupTickDriver &ticks);
    ~OpcServerState();
    OpcServerState(const OpcServerState &) = delete;
    OpcServerState &operator=(const OpcServerState &) = delete;

    // "Run": lets server objects be created.
    void run();
    bool running() const;
    // Server objects alive and their groups, for the window's 500 ms timer.
    int clientCount() const;
    int groupCount() const;
    // The window closes: every client with a shutdown sink is asked to disconnect.
    void notifyShutdown();
    // The class factory's work: a new server object for a connecting client.
    HRESULT createServerObject(REFIID riid, void **object);

    sOPC &server() { return server_; }

    static constexpr const char16_t *ShutdownReason = u"Terminated by User.";
    static constexpr const char16_t *ProgId = u"Marovel.Tintor_OPC_Server.1";
    static constexpr const char16_t *Description = u"Marovel Tintor OPC Server";

private:
    std::unique_ptr<SystemOpcClock> ownClock_;
    std::unique_ptr<StderrOpcLog> ownLog_;
    std::unique_ptr<ThreadTickDriver> ownTicks_;
    TintorAddressSpace addressSpace_;
    sOPC server_;
};
