#pragma once

#include "ComInterfaces.h"
#include "GroupTickDriver.h"
#include "OpcEnvironment.h"
#include "OpcProgram.h"
#include "sCreateHandles.h"
#include "sOPCNode.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class sOPCDataAccess;

// The server singleton: one per process, created by the program's composition
// root and outliving every server object. Holds the address space that all
// clients share and the list of live server objects (one per client).
class sOPC
{
public:
    sOPC(OpcProgram *program, const OpcClock &clock, OpcLog &log, GroupTickDriver &ticks);
    ~sOPC();
    sOPC(const sOPC &) = delete;
    sOPC &operator=(const sOPC &) = delete;

    void setIdentity(std::u16string progId, std::u16string description);
    std::u16string progId() const;
    std::u16string description() const;

    // "Run": server objects are created only once the server runs.
    void Run();
    bool running() const;

    // Creates a server object for a connecting client (waits until the server
    // runs) and returns it queried for riid.
    HRESULT createServerObject(REFIID riid, void **object);

    // Address space, called by the program's initAddressSpace.
    void AddBranch(int parentId, int id, std::u16string_view name);
    void AddLeaf(int parentId, int id, DWORD accessRights, VARTYPE canonicalType, std::u16string_view name);
    // Builds the address space on first use.
    void ensureAddressSpace();
    bool addressSpaceBuilt() const;
    // Lookups once built; null when unknown. The root (id 0) has no node.
    sOPCNode *findNode(std::u16string_view itemId) const;
    sOPCNode *findNode(int id) const;
    const std::vector<sOPCNode *> &childrenOf(int id) const;
    int nodeCount() const;

    // Reads a node as an item read does: a device read (or the first read of the
    // node) asks the program; value and quality are copied out.
    void readNode(sOPCNode &node, bool device, bool itemActive, VARIANT *value, WORD *quality,
        std::uint64_t *timestamp);
    void writeNode(sOPCNode &node, const VARIANT &value);

    int clientCount() const;
    int groupCount() const;
    // Asks every client holding a shutdown sink to disconnect.
    void shutdownClients(std::u16string_view reason);

    const OpcClock &clock() const { return clock_; }
    OpcLog &log() { return log_; }
    GroupTickDriver &ticks() { return ticks_; }
    sCreateHandles &handles() { return handles_; }

    // Groups count themselves in and out; their last action is the count out.
    void groupCreated();
    void groupDestroyed();
    int liveGroups() const;
    // Waits until every group has ended (a group ends on its own thread when its
    // last reference goes inside its tick); false when time ran out.
    bool waitUntilNoGroups(std::chrono::milliseconds timeout);

    // Server objects register and unregister themselves.
    void addClient(sOPCDataAccess *client);
    void removeClient(sOPCDataAccess *client);

private:
    void buildAddressSpaceLocked();
    void addNode(std::unique_ptr<sOPCNode> node);

    OpcProgram *program_;
    const OpcClock &clock_;
    OpcLog &log_;
    GroupTickDriver &ticks_;
    sCreateHandles handles_;

    mutable std::mutex identityLock_;
    std::u16string progId_;
    std::u16string description_;

    mutable std::mutex runLock_;
    std::condition_variable runChanged_;
    bool running_ = false;

    // Written only while building (under buildLock_), read-only afterwards.
    std::mutex buildLock_;
    bool built_ = false;
    std::vector<std::unique_ptr<sOPCNode>> nodes_;
    std::unordered_map<int, sOPCNode *> nodesById_;
    std::unordered_map<std::u16string, sOPCNode *> nodesByItemId_;
    std::vector<sOPCNode *> rootChildren_;
    std::atomic<bool> builtFlag_ { false };

    mutable std::mutex groupsLock_;
    std::condition_variable groupsChanged_;
    int liveGroups_ = 0;

    mutable std::mutex clientsLock_;
    std::vector<sOPCDataAccess *> clients_;
};
