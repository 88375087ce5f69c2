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
class sOPCGroup;

// The server singleton: one per process, created by the program's composition root. Holds the
// address space that all clients share and the lists of live server objects (one per client) and
// groups. A client may still hold server objects and groups when the server ends: the server
// then cuts them off (their ticks stop, their items go, their calls fail) before anything they
// use is gone.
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

    // Groups and server objects register themselves; false once the server is ending, and the
    // object is then not made.
    bool addGroup(sOPCGroup *group);
    void removeGroup(sOPCGroup *group);
    int liveGroups() const;
    bool addClient(sOPCDataAccess *client);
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

    // Cuts off every server object and group a client still holds, after waiting for those that
    // are ending by themselves; returns how many were cut off.
    int cutOffClients();
    int cutOffGroups();

    mutable std::mutex groupsLock_;
    std::condition_variable groupsChanged_;
    std::vector<sOPCGroup *> groups_; // guarded by groupsLock_
    bool groupsEnding_ = false; // guarded by groupsLock_

    mutable std::mutex clientsLock_;
    std::condition_variable clientsChanged_;
    std::vector<sOPCDataAccess *> clients_; // guarded by clientsLock_
    bool clientsEnding_ = false; // guarded by clientsLock_
};
