/*
 * Keeps the server's shared state: its identity, the run flag that gates creating server objects,
 * the address space, and the lists of live server objects and groups. The address space is built
 * once, under buildLock_, the first time a server object is constructed. After that it is only
 * read, and lookups return nothing until the build is published. Server objects and groups
 * register through addTo and removeFrom. When the server ends, cutOffAll detaches whatever clients
 * still hold, then waits for the lists to drain. Reads and writes of items go to the program, and
 * failures are logged.
 */
#include "sOPC.h"

#include "sOPCDataAccess.h"
#include "sOPCGroup.h"

#include <algorithm>

sOPC::sOPC(OpcProgram *program, const OpcClock &clock, OpcLog &log, GroupTickDriver &ticks)
    : program_(program)
    , clock_(clock)
    , log_(log)
    , ticks_(ticks)
{
}

sOPC::~sOPC()
{
    // Server objects first: cutting one off lets go of its groups.
    const int clients = cutOffClients();
    const int groups = cutOffGroups();
    // A log line is written only when clients still held something that had to be cut off; a clean
    // end stays silent.
    if (clients + groups > 0)
        log_.logMessage("at server end, clients still held " + std::to_string(clients)
            + " server objects and " + std::to_string(groups) + " groups; they were cut off");
}

namespace
{

// Retains every listed object that is not already ending, marks the list as ending, cuts the
// retained ones off, takes them out of the list and lets them go; then waits until the objects
// that were ending by themselves have left the list.
template <typename Object, typename CutOff>
int cutOffAll(std::mutex &lock, std::condition_variable &changed, std::vector<Object *> &list, bool &ending,
    CutOff cutOff)
{
    // Retaining under the lock keeps each listed object alive after the lock is dropped. retain
    // fails for an object whose count already reached zero, so objects that are ending on their
    // own are left to remove themselves.
    std::vector<Object *> held;
    {
        std::lock_guard guard(lock);
        // Setting ending under the same lock that addTo checks means no new object can slip into
        // the list after the snapshot.
        ending = true;
        for (Object *object : list)
            if (object->retain())
                held.push_back(object);
    }
    // cutOff runs without the list lock, so an object that calls removeFrom while being cut off
    // cannot deadlock against this thread.
    for (Object *object : held)
        cutOff(*object);
    {
        std::unique_lock guard(lock);
        // The held objects are erased here, not by their own removal. Cutting off a server object
        // clears its server pointer, so its destructor no longer calls removeClient.
        for (Object *object : held)
            list.erase(std::remove(list.begin(), list.end(), object), list.end());
    }
    for (Object *object : held)
        object->Release();
    std::unique_lock guard(lock);
    // Objects that were already ending call removeFrom, which notifies changed. This wait returns
    // once the last of them is gone, so none outlives the server. Only the objects cut off here
    // are counted.
    changed.wait(guard, [&list] { return list.empty(); });
    return static_cast<int>(held.size());
}

template <typename Object>
bool addTo(std::mutex &lock, std::vector<Object *> &list, bool ending, Object *object)
{
    std::lock_guard guard(lock);
    // Once cutOffAll has set ending, registration is refused, and the caller does not make the
    // object.
    if (ending)
        return false;
    list.push_back(object);
    return true;
}

template <typename Object>
void removeFrom(
    std::mutex &lock, std::condition_variable &changed, std::vector<Object *> &list, Object *object)
{
    std::lock_guard guard(lock);
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    // This wakes cutOffAll, which may be waiting for the list to become empty.
    changed.notify_all();
}

} // namespace

int sOPC::cutOffClients()
{
    // Clients are cut off before groups. cutOffFromServer on a client detaches and releases that
    // client's groups, so fewer are left for cutOffGroups.
    return cutOffAll(clientsLock_, clientsChanged_, clients_, clientsEnding_,
        [](sOPCDataAccess &client) { client.cutOffFromServer(); });
}

int sOPC::cutOffGroups()
{
    return cutOffAll(groupsLock_, groupsChanged_, groups_, groupsEnding_,
        [](sOPCGroup &group) { group.cutOffFromServer(); });
}

bool sOPC::addGroup(sOPCGroup *group)
{
    return addTo(groupsLock_, groups_, groupsEnding_, group);
}

void sOPC::removeGroup(sOPCGroup *group)
{
    removeFrom(groupsLock_, groupsChanged_, groups_, group);
}

int sOPC::liveGroups() const
{
    std::lock_guard guard(groupsLock_);
    // This counts every registered group, including groups a client has removed but still holds.
    // groupCount counts only the groups listed under clients.
    return static_cast<int>(groups_.size());
}

bool sOPC::addClient(sOPCDataAccess *client)
{
    return addTo(clientsLock_, clients_, clientsEnding_, client);
}

void sOPC::removeClient(sOPCDataAccess *client)
{
    removeFrom(clientsLock_, clientsChanged_, clients_, client);
}

void sOPC::setIdentity(std::u16string progId, std::u16string description)
{
    std::lock_guard guard(identityLock_);
    progId_ = std::move(progId);
    description_ = std::move(description);
}

std::u16string sOPC::progId() const
{
    std::lock_guard guard(identityLock_);
    return progId_;
}

std::u16string sOPC::description() const
{
    std::lock_guard guard(identityLock_);
    return description_;
}

void sOPC::Run()
{
    {
        std::lock_guard guard(runLock_);
        running_ = true;
    }
    runChanged_.notify_all();
}

bool sOPC::running() const
{
    std::lock_guard guard(runLock_);
    return running_;
}

HRESULT sOPC::createServerObject(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    {
        std::unique_lock guard(runLock_);
        // This blocks until Run is called. A connect that arrives before the server runs simply
        // waits and is not refused.
        runChanged_.wait(guard, [this] { return running_; });
    }
    sOPCDataAccess *client = sOPCDataAccess::create(*this);
    if (!client)
        return E_OUTOFMEMORY;
    const HRESULT result = client->QueryInterface(riid, object);
    // This drops the reference that create handed back. After it, the interface returned through
    // object is what keeps the server object alive.
    client->Release();
    return result;
}

void sOPC::addNode(std::unique_ptr<sOPCNode> node)
{
    // A node with id 0 or an id already taken is dropped, and its unique_ptr frees it. The first
    // node added with a given id wins.
    if (node->id == 0 || nodesById_.count(node->id) != 0)
        return; // the root id and repeated ids are not taken
    nodesById_[node->id] = node.get();
    nodes_.push_back(std::move(node));
}

void sOPC::AddBranch(int parentId, int id, std::u16string_view name)
{
    auto node = std::make_unique<sOPCNode>();
    node->kind = OpcNodeKind::Branch;
    node->id = id;
    node->parentId = parentId;
    node->name = name;
    addNode(std::move(node));
}

void sOPC::AddLeaf(int parentId, int id, DWORD accessRights, VARTYPE canonicalType, std::u16string_view name)
{
    auto node = std::make_unique<sOPCNode>();
    node->kind = OpcNodeKind::Leaf;
    node->id = id;
    node->parentId = parentId;
    node->name = name;
    node->accessRights = accessRights;
    node->canonicalType = canonicalType;
    // The stored value carries the leaf's canonical type from the start, before the program
    // supplies any data.
    node->value.vt = canonicalType;
    addNode(std::move(node));
}

void sOPC::ensureAddressSpace()
{
    // This is the lock-free fast path once built. The acquire pairs with the release store below,
    // so a thread that sees true also sees every node and map entry.
    if (builtFlag_.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(buildLock_);
    // This second check inside the lock stops two threads that both missed the flag from building
    // twice.
    if (built_)
        return;
    buildAddressSpaceLocked();
    built_ = true;
    builtFlag_.store(true, std::memory_order_release);
}

void sOPC::buildAddressSpaceLocked()
{
    auto fallback = [this](const char16_t *name) {
        // Nodes the program added before it failed are discarded. The fallback then leaves exactly
        // one leaf, id 1, under the root.
        nodes_.clear();
        nodesById_.clear();
        AddLeaf(0, 1, 0x3, VT_I4, name);
    };
    if (!program_) {
        fallback(u"No address space defined!");
    } else {
        try {
            program_->initAddressSpace(*this);
        } catch (const std::exception &error) {
            log_.logMessage(std::string("address space failed: ") + error.what());
            fallback(u"No address space defined (Exception)!");
        } catch (...) {
            log_.logMessage("address space failed");
            fallback(u"No address space defined (Exception)!");
        }
    }
    // Item IDs: the names from the root down, joined with ".". A node whose
    // parent is missing (or a parent cycle) hangs under the root.
    for (auto &node : nodes_) {
        std::u16string itemId = node->name;
        int parent = node->parentId;
        std::size_t depth = 0;
        // The walk prepends parent names. For example, A(id 1, parent 0), B(id 2, parent 1) and
        // C(id 3, parent 2) give "A.B.C". The depth bound stops a parent cycle after nodes_.size()
        // steps, and a missing parent ends the walk early.
        while (parent != 0 && depth++ < nodes_.size()) {
            auto found = nodesById_.find(parent);
            if (found == nodesById_.end())
                break;
            itemId = found->second->name + u"." + itemId;
            parent = found->second->parentId;
        }
        node->itemId = std::move(itemId);
        // emplace keeps the first node when two nodes produce the same item ID, so findNode by
        // name returns that first node.
        nodesByItemId_.emplace(node->itemId, node.get());
    }
    for (auto &node : nodes_) {
        auto parent = nodesById_.find(node->parentId);
        // A node whose parentId is 0 or names no node goes into rootChildren_. Every other node is
        // appended to its parent's children in the order the nodes were added.
        if (node->parentId != 0 && parent != nodesById_.end())
            parent->second->children.push_back(node.get());
        else
            rootChildren_.push_back(node.get());
    }
}

bool sOPC::addressSpaceBuilt() const
{
    return builtFlag_.load(std::memory_order_acquire);
}

sOPCNode *sOPC::findNode(std::u16string_view itemId) const
{
    // Until the build is published, every lookup returns null. This keeps readers away from maps
    // that are still being filled.
    if (!addressSpaceBuilt())
        return nullptr;
    auto found = nodesByItemId_.find(std::u16string(itemId));
    return found == nodesByItemId_.end() ? nullptr : found->second;
}

sOPCNode *sOPC::findNode(int id) const
{
    if (!addressSpaceBuilt())
        return nullptr;
    auto found = nodesById_.find(id);
    return found == nodesById_.end() ? nullptr : found->second;
}

const std::vector<sOPCNode *> &sOPC::childrenOf(int id) const
{
    // The static empty vector lets callers iterate over the result for an unknown id without
    // checking for null.
    static const std::vector<sOPCNode *> none;
    if (!addressSpaceBuilt())
        return none;
    if (id == 0)
        return rootChildren_;
    sOPCNode *node = findNode(id);
    return node ? node->children : none;
}

int sOPC::nodeCount() const
{
    return addressSpaceBuilt() ? static_cast<int>(nodes_.size()) : 0;
}

void sOPC::readNode(
    sOPCNode &node, bool device, bool itemActive, VARIANT *value, WORD *quality, std::uint64_t *timestamp)
{
    std::lock_guard guard(node.valueLock);
    // The first read of a node always goes to the device, so a cached read never reports the
    // initial value.
    if (!node.readBefore)
        device = true;
    if (device) {
        node.readBefore = true;
        VARIANT fresh;
        VariantInit(&fresh);
        bool read = false;
        // The program is asked while valueLock is held, so concurrent reads of one node are
        // serialised. A throw counts as a failed read.
        try {
            read = program_ && program_->readItem(node, &fresh);
        } catch (...) {
            log_.logMessage("item read failed: " + utf8FromWide(node.itemId.c_str()));
        }
        // Only a successful read replaces the value and sets good quality with a fresh timestamp.
        // A failed read keeps the old value, quality and timestamp.
        if (read) {
            VariantClear(&node.value);
            node.value = fresh;
            node.quality = OPC_QUALITY_GOOD;
            node.timestamp = clock_.fileTimeNow();
        } else {
            VariantClear(&fresh);
        }
        *quality = node.quality;
    } else {
        *quality = itemActive ? node.quality : OPC_QUALITY_OUT_OF_SERVICE;
    }
    *timestamp = node.timestamp;
    VariantInit(value);
    // If the copy fails, the caller gets an empty variant instead of a half-copied one.
    if (FAILED(VariantCopy(value, &node.value)))
        VariantInit(value);
}

void sOPC::writeNode(sOPCNode &node, const VARIANT &value)
{
    if (!program_)
        return;
    try {
        // A throw from the program is logged and swallowed, so writeNode never reports failure to
        // its caller.
        program_->writeItem(node, value);
    } catch (...) {
        log_.logMessage("item write failed: " + utf8FromWide(node.itemId.c_str()));
    }
}

int sOPC::clientCount() const
{
    std::lock_guard guard(clientsLock_);
    return static_cast<int>(clients_.size());
}

int sOPC::groupCount() const
{
    // The clients lock is held while each client's groupCount takes that client's own lock. The
    // result is the sum of the groups still listed under each client.
    std::lock_guard guard(clientsLock_);
    int count = 0;
    for (const sOPCDataAccess *client : clients_)
        count += client->groupCount();
    return count;
}

void sOPC::shutdownClients(std::u16string_view reason)
{
    std::vector<sOPCDataAccess *> retained;
    {
        std::lock_guard guard(clientsLock_);
        // Retaining skips clients that are already ending. The retained ones stay alive while
        // their sinks are called without the list lock held.
        for (sOPCDataAccess *client : clients_)
            if (client->retain())
                retained.push_back(client);
    }
    for (sOPCDataAccess *client : retained) {
        client->notifyShutdown(reason);
        client->Release();
    }
}
