/*
 * Runs one OPC group for a client: item management, group state, synchronous and queued
 * asynchronous reads and writes, and data-change callbacks through its one connection point. The
 * group owns its items in items_ and indexes them by server handle in itemsByHandle_; both, the
 * settings and the operation queue are guarded by lock_, and an item exists only while the group
 * is still tied to the server. Asynchronous calls only queue an sOPCAsyncIO2; tick() later drains
 * the queue, runs each operation and then, once the update rate has elapsed, sends a subscription
 * data change. Every client callback goes through callSink, outside lock_. create() registers the
 * group with the server before attaching it to the tick, and both teardown paths detach the tick
 * first and only then clear the items.
 */
#include "sOPCGroup.h"

#include "TaskMemory.h"
#include "sOPC.h"
#include "sOPCDataAccess.h"
#include "sOPCItemEnumerator.h"

#include <algorithm>
#include <new>

namespace
{

// The master quality of a read completion or data change: S_OK when every value is of good
// quality, S_FALSE otherwise.
HRESULT masterQualityOf(const std::vector<WORD> &qualities)
{
    // Only the bits under OPC_QUALITY_MASK are compared, and an empty list counts as all good.
    // Example: qualities {good, uncertain} give S_FALSE; {} gives S_OK.
    const bool allGood = std::all_of(qualities.begin(), qualities.end(),
        [](WORD quality) { return (quality & OPC_QUALITY_MASK) == OPC_QUALITY_GOOD; });
    return allGood ? S_OK : S_FALSE;
}

std::u16string textOf(LPCWSTR text)
{
    // Null and an empty string are treated alike, e.g. an item with no access path or a group
    // renamed to null.
    return text ? std::u16string(text) : std::u16string();
}

bool validDeadband(FLOAT value)
{
    // Both ends are inclusive; a NaN fails both comparisons and is rejected.
    return value >= 0.0f && value <= 100.0f;
}

bool validSource(OPCDATASOURCE source)
{
    return source == OPC_DS_CACHE || source == OPC_DS_DEVICE;
}

// The start of adding and validating item definitions: the [out] arguments cleared and checked,
// then the result and error arrays allocated (both or neither).
struct ItemDefinitionStart {
    // Either begun is S_OK and both arrays are set, or begun holds the failure and both are null.
    HRESULT begun = S_OK;
    OPCITEMRESULT *results = nullptr;
    HRESULT *errors = nullptr;
};

ItemDefinitionStart beginItemDefinitions(
    DWORD count, const OPCITEMDEF *definitions, OPCITEMRESULT **ppResults, HRESULT **ppErrors)
{
    ItemDefinitionStart start;
    // The [out] pointers are nulled before validation, so the caller sees null on every failure
    // path.
    if (ppResults)
        *ppResults = nullptr;
    if (ppErrors)
        *ppErrors = nullptr;
    // A zero count is invalid input here rather than a call that returns empty arrays; nothing is
    // allocated on E_INVALIDARG.
    if (!ppResults || !ppErrors || count == 0 || !definitions)
        start.begun = E_INVALIDARG;
    else if (!taskArrays(count, start.results, start.errors))
        start.begun = E_OUTOFMEMORY;
    return start;
}

// Per-item values of one callback, owned by the group for the call.
struct CallbackValues {
    // Slots the group never fills keep a zero client handle, bad quality, a zero timestamp and
    // S_OK, and every VARIANT is initialised so the destructor can clear slots that were never
    // read.
    explicit CallbackValues(std::size_t count)
        : clientHandles(count, 0)
        , values(count)
        , qualities(count, OPC_QUALITY_BAD)
        , timestamps(count, FILETIME { 0, 0 })
        , errors(count, S_OK)
    {
        for (VARIANT &value : values)
            VariantInit(&value);
    }
    // The destructor clears every value, so a value moved out must be reset with VariantInit in
    // its old slot, as runDataChange does.
    ~CallbackValues()
    {
        for (VARIANT &value : values)
            VariantClear(&value);
    }
    // A copy would duplicate VARIANT contents that both destructors would then clear.
    CallbackValues(const CallbackValues &) = delete;
    CallbackValues &operator=(const CallbackValues &) = delete;

    std::vector<OPCHANDLE> clientHandles;
    std::vector<VARIANT> values;
    std::vector<WORD> qualities;
    std::vector<FILETIME> timestamps;
    std::vector<HRESULT> errors;
};

} // namespace

// Rates are milliseconds, as tick() compares them with the stopwatch. Anything under 50 becomes
// 100: 0 and 49 give 100, 50 stays 50.
DWORD reviseUpdateRate(DWORD requested)
{
    return requested < 50 ? 100 : requested;
}

// Construction, registration with the server and tick attachment happen in that order; any failing
// step leaves no group and returns null.
sOPCGroup *sOPCGroup::create(sOPC &server, sOPCDataAccess &owner, OpcGroupSettings settings)
{
    sOPCGroup *group = nullptr;
    try {
        group = new sOPCGroup(server, owner, std::move(settings));
    } catch (...) {
        return nullptr;
    }
    // A false return means the server is ending. server_ is cleared first so the destructor does
    // not remove a group the server never took.
    if (!server.addGroup(group)) {
        group->server_ = nullptr; // the server is ending
        delete group;
        return nullptr;
    }
    try {
        // The attach happens under lock_, so a cutOffFromServer racing in after addGroup either
        // finds the registration to take or has already nulled server_, in which case no tick is
        // attached.
        std::lock_guard guard(group->lock_);
        if (group->server_) // not cut off meanwhile
            group->tickRegistration_ = server.ticks().attach(*group);
    } catch (...) {
        // server_ is still set here, so the destructor also takes the group back out of the
        // server.
        delete group;
        return nullptr;
    }
    return group;
}

// The server handle comes from the server's handle counter, so it is unique among everything that
// counter numbers.
sOPCGroup::sOPCGroup(sOPC &server, sOPCDataAccess &owner, OpcGroupSettings settings)
    : serverHandle_(server.handles().next())
    , server_(&server)
    , owner_(&owner)
    , settings_(std::move(settings))
    , stopwatch_(server.clock())
    , dataCallbackPoint_(static_cast<IConnectionPointContainer &>(*this), IID_IOPCDataCallback)
{
}

// The tick registration is moved out under lock_ but reset outside it: the reset waits for a
// running tick, which itself needs lock_, so resetting while holding the lock could block both
// threads.
sOPCGroup::~sOPCGroup()
{
    // Stop the tick before anything it uses goes away.
    std::unique_ptr<GroupTickRegistration> registration;
    {
        std::lock_guard guard(lock_);
        registration = std::move(tickRegistration_);
    }
    registration.reset();
    sOPC *server = nullptr;
    {
        std::lock_guard guard(lock_);
        // Queued operations and items go before the server pointer is dropped, since items refer
        // to the server's nodes.
        operations_.clear();
        itemsByHandle_.clear();
        items_.clear();
        server = server_;
        server_ = nullptr;
    }
    // The server is told outside lock_, after the group no longer reaches it.
    if (server)
        server->removeGroup(this);
}

// After this, every call that checks server_ fails with E_FAIL, the tick no longer runs, the
// client's data callback is let go and the stopwatch is stopped so no subscription fires.
void sOPCGroup::cutOffFromServer()
{
    std::unique_ptr<GroupTickRegistration> registration;
    {
        // A tick running now reads items and the server only under the lock, so after this block
        // it no longer reaches either; the registration then waits for it to return.
        std::lock_guard guard(lock_);
        registration = std::move(tickRegistration_);
        server_ = nullptr;
        owner_ = nullptr;
        operations_.clear();
        itemsByHandle_.clear();
        items_.clear();
        stopwatch_.stop();
    }
    registration.reset();
    // The sink is dropped outside lock_, after the state it would be called with is gone.
    dataCallbackPoint_.dropSink();
}

HRESULT sOPCGroup::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown maps to the IOPCItemMgt base, so every IUnknown query returns the same pointer as
    // COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IOPCItemMgt)
        *object = static_cast<IOPCItemMgt *>(this);
    else if (riid == IID_IOPCGroupStateMgt)
        *object = static_cast<IOPCGroupStateMgt *>(this);
    else if (riid == IID_IOPCPublicGroupStateMgt)
        *object = static_cast<IOPCPublicGroupStateMgt *>(this);
    else if (riid == IID_IOPCSyncIO)
        *object = static_cast<IOPCSyncIO *>(this);
    else if (riid == IID_IOPCAsyncIO2)
        *object = static_cast<IOPCAsyncIO2 *>(this);
    else if (riid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer *>(this);
    else
        return E_NOINTERFACE;
    // The returned pointer carries its own reference; on E_NOINTERFACE none is taken and *object
    // stays null.
    AddRef();
    return S_OK;
}

ULONG sOPCGroup::AddRef()
{
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG sOPCGroup::Release()
{
    // acq_rel makes every other thread's writes visible to the thread that reaches zero and
    // deletes the object.
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

bool sOPCGroup::retain()
{
    // The count is never raised from zero, so a group whose Release already reached zero and is
    // being deleted cannot be brought back. compare_exchange_weak reloads count on failure and may
    // fail spuriously, hence the loop.
    ULONG count = references_.load(std::memory_order_relaxed);
    while (count != 0)
        if (references_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    return false;
}

void sOPCGroup::releaseAfterTick()
{
    // Drops one reference; when it is the last one, this deletes the group.
    Release();
}

std::u16string sOPCGroup::name() const
{
    std::lock_guard guard(lock_);
    return settings_.name;
}

bool sOPCGroup::isPublic() const
{
    std::lock_guard guard(lock_);
    return public_;
}

void sOPCGroup::detachFromOwner()
{
    std::lock_guard guard(lock_);
    // After this, touchOwnerLocked does nothing and CloneGroup fails with E_FAIL.
    owner_ = nullptr;
}

void sOPCGroup::touchOwner()
{
    std::lock_guard guard(lock_);
    touchOwnerLocked();
}

void sOPCGroup::touchOwnerLocked()
{
    // Must be called with lock_ held; it does nothing once either the owner or the server is gone.
    if (owner_ && server_)
        owner_->touchLastUpdate(server_->clock().fileTimeNow());
}

void sOPCGroup::log(const std::string &text)
{
    std::lock_guard guard(lock_);
    // Messages are dropped silently once the group is cut off.
    if (server_)
        server_->log().logMessage(text);
}

// The flag is taken by reference so it is read under lock_, not copied by the caller before the
// lock is taken.
HRESULT sOPCGroup::copyFlag(const bool &flag, BOOL *out) const
{
    if (!out)
        return E_INVALIDARG;
    std::lock_guard guard(lock_);
    *out = flag ? TRUE : FALSE;
    return S_OK;
}

void sOPCGroup::logCaught(const char *what)
{
    // Anything thrown while building or logging the message is swallowed, since this runs inside
    // catch handlers and on the tick.
    try {
        log(std::string(what) + " failed with an exception (group " + std::to_string(serverHandle_) + ")");
    } catch (...) {
    }
}

// IOPCGroupStateMgt

HRESULT sOPCGroup::GetState(DWORD *pUpdateRate, BOOL *pActive, LPWSTR *ppName, LONG *pTimeBias,
    FLOAT *pPercentDeadband, DWORD *pLCID, OPCHANDLE *phClientGroup, OPCHANDLE *phServerGroup)
{
    // *ppName is nulled before validation so a caller never frees an uninitialised pointer after
    // E_INVALIDARG.
    if (ppName)
        *ppName = nullptr;
    if (!pUpdateRate || !pActive || !ppName || !pTimeBias || !pPercentDeadband || !pLCID || !phClientGroup
        || !phServerGroup)
        return E_INVALIDARG;
    std::lock_guard guard(lock_);
    *ppName = taskWideString(settings_.name);
    // The name is allocated with the COM task allocator and belongs to the caller; no other [out]
    // argument is written on E_OUTOFMEMORY.
    if (!*ppName)
        return E_OUTOFMEMORY;
    *pUpdateRate = settings_.updateRate;
    *pActive = settings_.active ? -1 : FALSE; // all bits set for true
    *pTimeBias = settings_.timeBias;
    *pPercentDeadband = settings_.percentDeadband;
    *pLCID = settings_.localeId;
    *phClientGroup = settings_.clientHandle;
    *phServerGroup = serverHandle_;
    return S_OK;
}

HRESULT sOPCGroup::SetState(DWORD *pRequestedUpdateRate, DWORD *pRevisedUpdateRate, BOOL *pActive,
    LONG *pTimeBias, FLOAT *pPercentDeadband, DWORD *pLCID, OPCHANDLE *phClientGroup)
{
    // Only the revised-rate pointer is required; every other null pointer leaves its setting
    // unchanged. The deadband is checked before the lock so an out-of-range value changes nothing
    // at all.
    if (!pRevisedUpdateRate)
        return E_INVALIDARG;
    if (pPercentDeadband && !validDeadband(*pPercentDeadband))
        return E_INVALIDARG;
    std::lock_guard guard(lock_);
    if (pRequestedUpdateRate)
        settings_.updateRate = reviseUpdateRate(*pRequestedUpdateRate);
    if (pActive)
        settings_.active = *pActive != FALSE;
    if (pTimeBias)
        settings_.timeBias = *pTimeBias;
    if (pPercentDeadband)
        settings_.percentDeadband = *pPercentDeadband;
    if (pLCID)
        settings_.localeId = *pLCID;
    if (phClientGroup)
        settings_.clientHandle = *phClientGroup;
    *pRevisedUpdateRate = settings_.updateRate;
    return S_OK;
}

HRESULT sOPCGroup::SetName(LPCWSTR szName)
{
    try {
        std::lock_guard guard(lock_);
        settings_.name = textOf(szName);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT sOPCGroup::CloneGroup(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk)
{
    if (!ppUnk)
        return E_INVALIDARG;
    *ppUnk = nullptr;
    // Only IOPCItemMgt or IUnknown may be asked for, so the final QueryInterface always succeeds
    // for an accepted riid.
    if (riid != IID_IOPCItemMgt && riid != IID_IUnknown)
        return E_NOINTERFACE;
    try {
        sOPCDataAccess *owner = nullptr;
        OpcGroupSettings settings;
        bool enabled = true;
        std::vector<ItemCopy> items;
        {
            std::lock_guard guard(lock_);
            // retain fails once the owner's count has reached zero, so an ending owner cannot be
            // used to create the clone.
            if (!server_ || !owner_ || !owner_->retain())
                return E_FAIL;
            owner = owner_;
            settings = settings_;
            enabled = enabled_;
            // The source items are copied as plain values while lock_ is held; the node pointers
            // remain valid because nodes belong to the server.
            for (const auto &item : items_)
                items.push_back({ &item->node(), item->accessPath, item->active, item->clientHandle,
                    item->requestedType, item->quality });
        }
        ComPtr<IOPCServer> ownerReference(owner);
        settings.name = textOf(szName);
        // The clone always starts inactive, whatever the source's state; its enabled flag and
        // items come from the source.
        settings.active = false;
        HRESULT made = S_OK;
        // newGroup does the name check and places the clone in the owner's list; on null, made
        // holds its reason.
        sOPCGroup *clone = owner->newGroup(std::move(settings), &made);
        if (!clone)
            return made;
        ComPtr<IOPCItemMgt> cloneReference(static_cast<IOPCItemMgt *>(clone));
        if (const HRESULT taken = clone->takeClonedItems(items, enabled); taken != S_OK)
            return taken;
        return clone->QueryInterface(riid, reinterpret_cast<void **>(ppUnk));
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Each copied item gets a new server handle from the server's counter, so clone handles never
// equal the source's, while client handles, types and last quality carry over.
HRESULT sOPCGroup::takeClonedItems(const std::vector<ItemCopy> &items, bool enabled)
{
    std::lock_guard guard(lock_);
    // The nodes belong to the server, which is there while this group is not cut off.
    if (!server_)
        return E_FAIL;
    enabled_ = enabled;
    for (const ItemCopy &copy : items) {
        auto item = std::make_unique<sOPCItem>(*copy.node, server_->handles().next());
        item->accessPath = copy.accessPath;
        item->active = copy.active;
        item->clientHandle = copy.clientHandle;
        item->requestedType = copy.requestedType;
        item->quality = copy.quality;
        itemsByHandle_[item->serverHandle()] = item.get();
        items_.push_back(std::move(item));
    }
    // The stopwatch starts as soon as the group has items, as AddItems does for a group's first
    // items.
    if (!items_.empty())
        stopwatch_.start();
    return S_OK;
}

// IOPCPublicGroupStateMgt

HRESULT sOPCGroup::GetState(BOOL *pPublic)
{
    return copyFlag(public_, pPublic);
}

HRESULT sOPCGroup::MoveToPublic()
{
    std::lock_guard guard(lock_);
    // The move is one-way; a second call returns E_FAIL.
    if (public_)
        return E_FAIL;
    public_ = true;
    return S_OK;
}

// IOPCItemMgt

sOPCItem *sOPCGroup::findItemLocked(OPCHANDLE handle) const
{
    // Must be called with lock_ held; the returned pointer is only valid while the lock stays
    // held, since RemoveItems and cut-off delete items.
    auto found = itemsByHandle_.find(handle);
    return found == itemsByHandle_.end() ? nullptr : found->second;
}

HRESULT sOPCGroup::AddItems(
    DWORD dwCount, OPCITEMDEF *pItemArray, OPCITEMRESULT **ppAddResults, HRESULT **ppErrors)
{
    const auto [begun, results, errors] = beginItemDefinitions(dwCount, pItemArray, ppAddResults, ppErrors);
    if (begun != S_OK)
        return begun;
    bool anyFailed = false;
    try {
        std::lock_guard guard(lock_);
        if (!server_) {
            // Both arrays are freed and the [out] pointers stay null as beginItemDefinitions left
            // them.
            CoTaskMemFree(results);
            CoTaskMemFree(errors);
            return E_FAIL;
        }
        // The stopwatch starts only when the group goes from empty to non-empty, so adding items
        // to a running group does not reset its update timer.
        const bool hadItems = !items_.empty();
        // With room reserved, the push_back below cannot throw after the map already holds the
        // item's raw pointer.
        items_.reserve(items_.size() + dwCount);
        for (DWORD i = 0; i < dwCount; ++i) {
            const OPCITEMDEF &definition = pItemArray[i];
            sOPCNode *node = server_->findNode(textOf(definition.szItemID));
            // Only leaf nodes become items; an unknown ID and a branch both give
            // OPC_E_UNKNOWNITEMID.
            if (!node || node->kind != OpcNodeKind::Leaf) {
                errors[i] = OPC_E_UNKNOWNITEMID;
                anyFailed = true;
                continue;
            }
            auto item = std::make_unique<sOPCItem>(*node, server_->handles().next());
            item->accessPath = textOf(definition.szAccessPath);
            item->active = definition.bActive != FALSE;
            item->clientHandle = definition.hClient;
            item->requestedType = definition.vtRequestedDataType;
            results[i].hServer = item->serverHandle();
            results[i].vtCanonicalDataType = node->canonicalType;
            results[i].dwAccessRights = node->accessRights;
            itemsByHandle_[item->serverHandle()] = item.get();
            items_.push_back(std::move(item));
            errors[i] = S_OK;
        }
        if (!hadItems && !items_.empty())
            stopwatch_.start();
    } catch (...) {
        // Items added before the failure stay; their handles are in results.
        for (DWORD i = 0; i < dwCount; ++i)
            if (results[i].hServer == 0 && errors[i] == S_OK)
                errors[i] = E_OUTOFMEMORY;
        anyFailed = true;
    }
    *ppAddResults = results;
    *ppErrors = errors;
    // Once allocated, both arrays always go to the caller; S_FALSE tells it to check the per-item
    // errors.
    return anyFailed ? S_FALSE : S_OK;
}

HRESULT sOPCGroup::ValidateItems(
    DWORD dwCount, OPCITEMDEF *pItemArray, BOOL, OPCITEMRESULT **ppValidationResults, HRESULT **ppErrors)
{
    // Nothing is stored and no server handle is given out; the blob flag is ignored.
    return guarded([&]() -> HRESULT {
        const auto [begun, results, errors]
            = beginItemDefinitions(dwCount, pItemArray, ppValidationResults, ppErrors);
        if (begun != S_OK)
            return begun;
        std::lock_guard guard(lock_);
        if (!server_) {
            CoTaskMemFree(results);
            CoTaskMemFree(errors);
            return E_FAIL;
        }
        bool anyFailed = false;
        for (DWORD i = 0; i < dwCount; ++i) {
            sOPCNode *node = nullptr;
            // A lookup that throws is treated like an unknown ID for that item only, and the loop
            // continues.
            try {
                node = server_->findNode(textOf(pItemArray[i].szItemID));
            } catch (...) {
            }
            if (!node || node->kind != OpcNodeKind::Leaf) {
                errors[i] = OPC_E_UNKNOWNITEMID;
                anyFailed = true;
                continue;
            }
            results[i].vtCanonicalDataType = node->canonicalType;
            results[i].dwAccessRights = node->accessRights;
            errors[i] = S_OK;
        }
        *ppValidationResults = results;
        *ppErrors = errors;
        return anyFailed ? S_FALSE : S_OK;
    });
}

// Applies `apply(item, index)` to every item of a handle list, which gives that item's result; a
// handle without an item is OPC_E_INVALIDHANDLE. Called with lock_ held.
template <typename Apply>
HRESULT sOPCGroup::forEachItemLocked(DWORD count, const OPCHANDLE *handles, HRESULT **ppErrors, Apply apply)
{
    // The errors array is allocated only after the arguments pass, and only then is *ppErrors set.
    if (ppErrors)
        *ppErrors = nullptr;
    if (!ppErrors || count == 0 || !handles)
        return E_INVALIDARG;
    auto *errors = taskArray<HRESULT>(count);
    if (!errors)
        return E_OUTOFMEMORY;
    bool anyFailed = false;
    for (DWORD i = 0; i < count; ++i) {
        sOPCItem *item = findItemLocked(handles[i]);
        // A duplicate handle is handled in order: in RemoveItems the first occurrence removes the
        // item and the second gets OPC_E_INVALIDHANDLE.
        errors[i] = item ? apply(*item, i) : OPC_E_INVALIDHANDLE;
        anyFailed = anyFailed || errors[i] != S_OK;
    }
    *ppErrors = errors;
    return anyFailed ? S_FALSE : S_OK;
}

// The same for calls that bring one value per handle, `apply(item, value)`; without the values the
// call is E_INVALIDARG.
template <typename Value, typename Apply>
HRESULT sOPCGroup::forEachItemValue(
    DWORD count, const OPCHANDLE *handles, Value *values, HRESULT **ppErrors, Apply apply)
{
    // The values array is checked before lock_ is taken; on E_INVALIDARG nothing is allocated.
    if (!values) {
        if (ppErrors)
            *ppErrors = nullptr;
        return E_INVALIDARG;
    }
    std::lock_guard guard(lock_);
    return forEachItemLocked(
        count, handles, ppErrors, [&](sOPCItem &item, DWORD i) { return apply(item, values[i]); });
}

HRESULT sOPCGroup::RemoveItems(DWORD dwCount, OPCHANDLE *phServer, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        std::lock_guard guard(lock_);
        const HRESULT result = forEachItemLocked(dwCount, phServer, ppErrors, [&](sOPCItem &item, DWORD i) {
            // The map entry goes first; the item itself lives until its unique_ptr is erased from
            // items_, which the map and vector keep in step so find_if always finds it.
            itemsByHandle_.erase(phServer[i]);
            items_.erase(std::find_if(items_.begin(), items_.end(),
                [&item](const std::unique_ptr<sOPCItem> &held) { return held.get() == &item; }));
            return S_OK;
        });
        // When the last item goes, the stopwatch stops so tick() sends no more subscriptions.
        if (SUCCEEDED(result) && items_.empty())
            stopwatch_.stop();
        return result;
    });
}

HRESULT sOPCGroup::SetActiveState(DWORD dwCount, OPCHANDLE *phServer, BOOL bActive, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        std::lock_guard guard(lock_);
        return forEachItemLocked(dwCount, phServer, ppErrors, [&](sOPCItem &item, DWORD) {
            // Inactive items fail queued reads and writes with E_FAIL and are left out of data
            // changes.
            item.active = bActive != FALSE;
            return S_OK;
        });
    });
}

HRESULT sOPCGroup::SetClientHandles(
    DWORD dwCount, OPCHANDLE *phServer, OPCHANDLE *phClient, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        return forEachItemValue(dwCount, phServer, phClient, ppErrors, [](sOPCItem &item, OPCHANDLE client) {
            item.clientHandle = client;
            return S_OK;
        });
    });
}

HRESULT sOPCGroup::SetDatatypes(
    DWORD dwCount, OPCHANDLE *phServer, VARTYPE *pRequestedDatatypes, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        return forEachItemValue(
            dwCount, phServer, pRequestedDatatypes, ppErrors, [](sOPCItem &item, VARTYPE type) {
                // The type is not checked here; readItemLocked converts to it when it can and
                // otherwise returns the native type.
                item.requestedType = type;
                return S_OK;
            });
    });
}

HRESULT sOPCGroup::CreateEnumerator(REFIID riid, LPUNKNOWN *ppUnk)
{
    if (!ppUnk)
        return E_INVALIDARG;
    *ppUnk = nullptr;
    // The snapshot is copied under lock_, so the enumerator does not change when items are later
    // added or removed.
    std::vector<OpcItemSnapshot> snapshot;
    try {
        std::lock_guard guard(lock_);
        for (const auto &item : items_) {
            const sOPCNode &node = item->node();
            snapshot.push_back(
                { item->accessPath, node.itemId, item->active, item->clientHandle, item->serverHandle(),
                    node.accessRights, item->requestedType, node.canonicalType, node.euType });
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // An empty group gives S_FALSE with *ppUnk null and no enumerator.
    if (snapshot.empty())
        return S_FALSE;
    sOPCItemEnumerator *enumerator = sOPCItemEnumerator::create(std::move(snapshot));
    if (!enumerator)
        return E_OUTOFMEMORY;
    const HRESULT result = enumerator->QueryInterface(riid, reinterpret_cast<void **>(ppUnk));
    enumerator->Release();
    return result;
}

// Reading one item: the node's value, converted to the item's requested type
// when one is set and the conversion works.
void sOPCGroup::readItemLocked(
    sOPCItem &item, bool device, VARIANT *value, WORD *quality, std::uint64_t *timestamp)
{
    // Items exist only while the server is there.
    server_->readNode(item.node(), device, item.active, value, quality, timestamp);
    // VT_EMPTY means no requested type; a value already of that type is left alone.
    if (item.requestedType != VT_EMPTY && item.requestedType != value->vt) {
        VARIANT converted;
        VariantInit(&converted);
        // When the conversion fails, the value stays in the node's native type and no error is
        // reported for it.
        if (SUCCEEDED(VariantChangeType(&converted, value, 0, item.requestedType))) {
            VariantClear(value);
            *value = converted;
        }
    }
    // The last read quality is kept on the item; CloneGroup carries it over.
    item.quality = *quality;
}

// IOPCSyncIO

HRESULT sOPCGroup::Read(OPCDATASOURCE dwSource, DWORD dwCount, OPCHANDLE *phServer,
    OPCITEMSTATE **ppItemValues, HRESULT **ppErrors)
{
    // Requires lock_ held and server_ set; an item exists only while the group is tied to the
    // server.
    return guarded([&]() -> HRESULT {
        if (ppItemValues)
            *ppItemValues = nullptr;
        if (ppErrors)
            *ppErrors = nullptr;
        if (!ppItemValues || !ppErrors || dwCount == 0 || !phServer || !validSource(dwSource))
            return E_INVALIDARG;
        OPCITEMSTATE *states = nullptr;
        HRESULT *errors = nullptr;
        // Both arrays are allocated before the lock is taken, so the allocation runs without lock_
        // held.
        if (!taskArrays(dwCount, states, errors))
            return E_OUTOFMEMORY;
        bool anyFailed = false;
        {
            std::lock_guard guard(lock_);
            bool touched = false;
            for (DWORD i = 0; i < dwCount; ++i) {
                OPCITEMSTATE &state = states[i];
                // Each value is initialised before any continue, so the caller can clear every
                // entry whatever its error.
                VariantInit(&state.vDataValue);
                sOPCItem *item = findItemLocked(phServer[i]);
                if (!item) {
                    errors[i] = OPC_E_INVALIDHANDLE;
                    anyFailed = true;
                    continue;
                }
                state.hClient = item->clientHandle;
                if ((item->node().accessRights & OPC_READABLE) == 0) {
                    errors[i] = OPC_E_BADRIGHTS;
                    state.wQuality = OPC_QUALITY_BAD;
                    anyFailed = true;
                    continue;
                }
                // A device read always goes through; a cache read from an inactive group gives
                // OUT_OF_SERVICE quality with S_OK for the item.
                if (dwSource == OPC_DS_DEVICE || settings_.active) {
                    std::uint64_t timestamp = 0;
                    readItemLocked(
                        *item, dwSource == OPC_DS_DEVICE, &state.vDataValue, &state.wQuality, &timestamp);
                    state.ftTimeStamp = fileTimeFromTicks(timestamp);
                    touched = true;
                } else {
                    state.wQuality = OPC_QUALITY_OUT_OF_SERVICE;
                }
                errors[i] = S_OK;
            }
            // The owner's last-update time is touched once per call and only when some value was
            // actually read.
            if (touched)
                touchOwnerLocked();
        }
        *ppItemValues = states;
        *ppErrors = errors;
        return anyFailed ? S_FALSE : S_OK;
    });
}

HRESULT sOPCGroup::Write(DWORD dwCount, OPCHANDLE *phServer, VARIANT *pItemValues, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        return forEachItemValue(
            dwCount, phServer, pItemValues, ppErrors, [&](sOPCItem &item, VARIANT &value) {
                // server_ is not checked here: an item was found under lock_, and cut-off clears
                // items under the same lock. Unlike the queued write, the item's active flag is
                // not checked.
                if ((item.node().accessRights & OPC_WRITEABLE) == 0)
                    return OPC_E_BADRIGHTS;
                server_->writeNode(item.node(), value);
                return S_OK;
            });
    });
}

// IOPCAsyncIO2

HRESULT sOPCGroup::queue(std::unique_ptr<sOPCAsyncIO2> operation, DWORD *cancelId)
{
    std::lock_guard guard(lock_);
    // Cancel ids wrap without ever being 0, so 0 never names an operation; after 0xFFFFFFFF the
    // next id is 1.
    if (++lastCancelId_ == 0)
        ++lastCancelId_;
    operation->cancelId = lastCancelId_;
    *cancelId = lastCancelId_;
    operations_.push_back(std::move(operation));
    return S_OK;
}

HRESULT sOPCGroup::beginAsync(DWORD *cancelId, HRESULT **ppErrors)
{
    if (ppErrors)
        *ppErrors = nullptr;
    if (cancelId)
        *cancelId = 0;
    // The connection is checked first, so a group with no client sink returns
    // CONNECT_E_NOCONNECTION even when the other arguments are bad.
    return dataCallbackPoint_.connected() ? S_OK : CONNECT_E_NOCONNECTION;
}

HRESULT sOPCGroup::queueAccepted(std::unique_ptr<sOPCAsyncIO2> operation, DWORD *cancelId, HRESULT **ppErrors)
{
    // The errors array is allocated before queuing, so an allocation failure leaves nothing
    // queued.
    auto *errors = taskArray<HRESULT>(operation->handles.size());
    if (!errors)
        return E_OUTOFMEMORY;
    queue(std::move(operation), cancelId);
    *ppErrors = errors; // zeroed: S_OK for every item
    return S_OK;
}

HRESULT sOPCGroup::Read(
    DWORD dwCount, OPCHANDLE *phServer, DWORD dwTransactionID, DWORD *pdwCancelID, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        if (const HRESULT begun = beginAsync(pdwCancelID, ppErrors); begun != S_OK)
            return begun;
        if (dwCount == 0 || dwTransactionID == 0 || !phServer || !pdwCancelID || !ppErrors)
            return E_INVALIDARG;
        try {
            auto operation = std::make_unique<sOPCAsyncIO2>();
            operation->kind = sOPCAsyncIO2::Kind::Read;
            operation->transactionId = dwTransactionID;
            // The handles are copied because the client's array is only valid for the duration of
            // the call.
            operation->handles.assign(phServer, phServer + dwCount);
            return queueAccepted(std::move(operation), pdwCancelID, ppErrors);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    });
}

HRESULT sOPCGroup::Write(DWORD dwCount, OPCHANDLE *phServer, VARIANT *pItemValues, DWORD dwTransactionID,
    DWORD *pdwCancelID, HRESULT **ppErrors)
{
    return guarded([&]() -> HRESULT {
        if (const HRESULT begun = beginAsync(pdwCancelID, ppErrors); begun != S_OK)
            return begun;
        if (dwCount == 0 || dwTransactionID == 0 || !phServer || !pItemValues || !pdwCancelID || !ppErrors)
            return E_INVALIDARG;
        try {
            auto operation = std::make_unique<sOPCAsyncIO2>();
            operation->kind = sOPCAsyncIO2::Kind::Write;
            operation->transactionId = dwTransactionID;
            operation->handles.assign(phServer, phServer + dwCount);
            operation->values.resize(dwCount);
            for (VARIANT &value : operation->values)
                VariantInit(&value);
            // Values are copied in full so the queued write does not depend on the client's memory
            // after return.
            for (DWORD i = 0; i < dwCount; ++i)
                if (FAILED(VariantCopy(&operation->values[i], &pItemValues[i])))
                    return E_OUTOFMEMORY;
            return queueAccepted(std::move(operation), pdwCancelID, ppErrors);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    });
}

HRESULT sOPCGroup::Refresh2(OPCDATASOURCE dwSource, DWORD dwTransactionID, DWORD *pdwCancelID)
{
    if (const HRESULT begun = beginAsync(pdwCancelID, nullptr); begun != S_OK)
        return begun;
    if (dwTransactionID == 0 || !pdwCancelID || !validSource(dwSource))
        return E_INVALIDARG;
    {
        std::lock_guard guard(lock_);
        // Activity is checked only at call time; the refresh still runs if the group or its items
        // change before the tick.
        const bool anyActive = std::any_of(
            items_.begin(), items_.end(), [](const std::unique_ptr<sOPCItem> &item) { return item->active; });
        if (!settings_.active || !anyActive)
            return E_FAIL;
    }
    try {
        auto operation = std::make_unique<sOPCAsyncIO2>();
        operation->kind = sOPCAsyncIO2::Kind::Refresh;
        operation->transactionId = dwTransactionID;
        operation->source = dwSource;
        // Refresh2 has no per-item errors array, so queue is called directly and its S_OK is
        // returned.
        return queue(std::move(operation), pdwCancelID);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT sOPCGroup::Cancel2(DWORD dwCancelID)
{
    return guarded([&]() -> HRESULT {
        std::lock_guard guard(lock_);
        // Only operations still waiting in the queue can be cancelled; one already taken by the
        // tick, or cancelled before, gives E_FAIL.
        for (auto &operation : operations_)
            if (operation->cancelId == dwCancelID && !operation->cancelled) {
                operation->cancelled = true;
                return S_OK;
            }
        return E_FAIL;
    });
}

HRESULT sOPCGroup::SetEnable(BOOL bEnable)
{
    std::lock_guard guard(lock_);
    // A disabled group still runs its operations and reads; callSink only keeps the callbacks from
    // going out.
    enabled_ = bEnable != FALSE;
    return S_OK;
}

HRESULT sOPCGroup::GetEnable(BOOL *pbEnable)
{
    return copyFlag(enabled_, pbEnable);
}

// IConnectionPointContainer

HRESULT sOPCGroup::EnumConnectionPoints(IEnumConnectionPoints **ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT sOPCGroup::FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (riid != IID_IOPCDataCallback)
        return E_NOINTERFACE;
    *ppCP = &dataCallbackPoint_;
    // The caller receives its own reference to the embedded point; IOPCDataCallback is its only
    // supported interface.
    dataCallbackPoint_.AddRef();
    return S_OK;
}

// The group tick

void sOPCGroup::tick()
{
    // Operations are popped one at a time under lock_ and run outside it, so clients can queue or
    // cancel meanwhile, and operations queued during the drain also run this tick.
    for (;;) {
        std::unique_ptr<sOPCAsyncIO2> operation;
        {
            std::lock_guard guard(lock_);
            if (operations_.empty())
                break;
            operation = std::move(operations_.front());
            operations_.pop_front();
        }
        // A cancelled operation is only discarded here, on dequeue, without any callback.
        if (operation->cancelled)
            continue;
        try {
            // An exception ends only this operation; it is logged and the rest of the queue still
            // runs.
            runOperation(*operation);
        } catch (...) {
            logCaught("queued operation");
        }
    }
    bool subscribe = false;
    {
        std::lock_guard guard(lock_);
        // The timer restarts whenever the rate has elapsed, even for an inactive group. Example:
        // at a 100 ms rate, 101 ms elapsed sends and restarts; exactly 100 waits for the next
        // tick.
        if (stopwatch_.running() && stopwatch_.elapsedMilliseconds() > settings_.updateRate) {
            stopwatch_.start();
            subscribe = settings_.active && !items_.empty();
        }
    }
    if (subscribe) {
        try {
            runDataChange(sOPCAsyncIO2::Kind::Subscription, OPC_DS_DEVICE, 0);
        } catch (...) {
            logCaught("subscription");
        }
    }
}

void sOPCGroup::runOperation(sOPCAsyncIO2 &operation)
{
    switch (operation.kind) {
    case sOPCAsyncIO2::Kind::Read:
        runRead(operation);
        break;
    case sOPCAsyncIO2::Kind::Write:
        runWrite(operation);
        break;
    case sOPCAsyncIO2::Kind::Refresh:
    case sOPCAsyncIO2::Kind::Subscription:
        // A subscription always reads from the device in runDataChange, whatever source is stored.
        runDataChange(operation.kind, operation.source, operation.transactionId);
        break;
    }
}

void sOPCGroup::noteSinkResult(IOPCDataCallback *sink, HRESULT result, const char *call)
{
    // Only consecutive unavailability is counted; after DeadSinkLimit such results in a row, that
    // sink is dropped and counting starts over.
    if (isServerUnavailable(result)) {
        const int failures = failedSinkCalls_.fetch_add(1) + 1;
        if (failures >= DeadSinkLimit) {
            log(std::string(call) + ": client unreachable " + std::to_string(failures)
                + " times in a row, its callback is released (group " + std::to_string(serverHandle_) + ")");
            dataCallbackPoint_.dropSink(sink);
            failedSinkCalls_.store(0);
        }
        return;
    }
    // Any other result breaks the run of failures; failures of other kinds are logged each time
    // and the sink is kept.
    failedSinkCalls_.store(0);
    if (FAILED(result))
        log(std::string(call) + " failed: " + std::to_string(result));
}

// The end of every queued operation: nothing reaches a disabled group's client or a group without
// a sink; otherwise the client counts as served, and the callback goes out when `send` is set (a
// write that wrote nothing has nothing to complete). A call that throws is logged and not counted
// as a sink result.
template <typename Call> void sOPCGroup::callSink(bool enabled, bool send, const char *call, Call callback)
{
    // The local sink pointer keeps the sink for the whole call, even if the client unadvises
    // meanwhile. Callers must not hold lock_, since touchOwner takes it and the callback leaves
    // the process.
    ComPtr<IOPCDataCallback> sink = dataCallbackPoint_.sink();
    if (!enabled || !sink)
        return;
    // The owner is touched before the send check, so a write that wrote nothing still marks the
    // client as served.
    touchOwner();
    if (!send)
        return;
    HRESULT result = E_FAIL;
    try {
        result = callback(*sink.get());
    } catch (...) {
        logCaught(call);
        return;
    }
    noteSinkResult(sink.get(), result, call);
}

// The items of a queued read or write, under lock_: `visit(index, item)` (item null for a handle
// without an item) gives each one's result. The group's enabled flag and client handle are taken at
// the same moment.
template <typename Visit>
sOPCGroup::OperationItems sOPCGroup::visitOperationItems(const sOPCAsyncIO2 &operation, Visit visit)
{
    OperationItems result;
    std::lock_guard guard(lock_);
    // Item pointers passed to visit are only valid inside it, while lock_ is held.
    for (std::size_t i = 0; i < operation.handles.size(); ++i) {
        if (visit(i, findItemLocked(operation.handles[i])) == S_OK)
            result.anyOk = true;
        else
            result.anyFailed = true;
    }
    result.enabled = enabled_;
    result.clientGroup = settings_.clientHandle;
    return result;
}

void sOPCGroup::runRead(sOPCAsyncIO2 &operation)
{
    const std::size_t count = operation.handles.size();
    CallbackValues out(count);
    // A queued read always goes to the device. An invalid handle gets client handle 0; an inactive
    // item gets E_FAIL with OUT_OF_SERVICE quality.
    const OperationItems items = visitOperationItems(operation, [&](std::size_t i, sOPCItem *item) {
        if (!item) {
            out.errors[i] = OPC_E_INVALIDHANDLE;
            out.qualities[i] = OPC_QUALITY_BAD;
        } else if (!item->active) {
            out.clientHandles[i] = item->clientHandle;
            out.errors[i] = E_FAIL;
            out.qualities[i] = OPC_QUALITY_OUT_OF_SERVICE;
        } else if ((item->node().accessRights & OPC_READABLE) == 0) {
            out.clientHandles[i] = item->clientHandle;
            out.errors[i] = OPC_E_BADRIGHTS;
            out.qualities[i] = OPC_QUALITY_BAD;
        } else {
            std::uint64_t timestamp = 0;
            out.clientHandles[i] = item->clientHandle;
            readItemLocked(*item, true, &out.values[i], &out.qualities[i], &timestamp);
            out.timestamps[i] = fileTimeFromTicks(timestamp);
            out.errors[i] = S_OK;
        }
        return out.errors[i];
    });
    // The completion goes out even when every item failed: the client waits for its transaction.
    callSink(items.enabled, true, "OnReadComplete", [&](IOPCDataCallback &sink) {
        return sink.OnReadComplete(operation.transactionId, items.clientGroup, masterQualityOf(out.qualities),
            items.anyFailed ? S_FALSE : S_OK, static_cast<DWORD>(count), out.clientHandles.data(),
            out.values.data(), out.qualities.data(), out.timestamps.data(), out.errors.data());
    });
}

void sOPCGroup::runWrite(sOPCAsyncIO2 &operation)
{
    const std::size_t count = operation.handles.size();
    std::vector<OPCHANDLE> clientHandles(count, 0);
    std::vector<HRESULT> errors(count, S_OK);
    // Writes happen inside the visit, under lock_; each value is matched to its handle by
    // position.
    const OperationItems items = visitOperationItems(operation, [&](std::size_t i, sOPCItem *item) {
        if (!item) {
            errors[i] = OPC_E_INVALIDHANDLE;
        } else {
            clientHandles[i] = item->clientHandle;
            if (!item->active)
                errors[i] = E_FAIL;
            else if ((item->node().accessRights & OPC_WRITEABLE) == 0)
                errors[i] = OPC_E_BADRIGHTS;
            else
                server_->writeNode(item->node(), operation.values[i]);
        }
        return errors[i];
    });
    // When no item was written, no OnWriteComplete goes out. Example: every handle invalid means
    // no callback, although the owner is still touched.
    callSink(items.enabled, items.anyOk, "OnWriteComplete", [&](IOPCDataCallback &sink) {
        return sink.OnWriteComplete(operation.transactionId, items.clientGroup,
            items.anyFailed ? S_FALSE : S_OK, static_cast<DWORD>(count), clientHandles.data(), errors.data());
    });
}

void sOPCGroup::runDataChange(sOPCAsyncIO2::Kind kind, OPCDATASOURCE source, DWORD transactionId)
{
    const bool subscription = kind == sOPCAsyncIO2::Kind::Subscription;
    std::unique_ptr<CallbackValues> out;
    bool enabled = false;
    OPCHANDLE clientGroup = 0;
    {
        std::lock_guard guard(lock_);
        const bool device = subscription || source == OPC_DS_DEVICE;
        CallbackValues read(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            sOPCItem &item = *items_[i];
            // mark is 0 to skip, 1 for read but unchanged, 2 to send. A refresh sends every active
            // readable item.
            item.mark = item.active && (item.node().accessRights & OPC_READABLE) != 0 ? 1 : 0;
            if (item.mark == 0)
                continue;
            std::uint64_t timestamp = 0;
            readItemLocked(item, device, &read.values[i], &read.qualities[i], &timestamp);
            read.timestamps[i] = fileTimeFromTicks(timestamp);
            // A subscription sends an item only when its timestamp differs from the last one sent;
            // a repeat of timestamp T stays at mark 1.
            if (!subscription || timestamp != item.lastSentTimestamp)
                item.mark = 2;
        }
        busy_ = true;
        std::size_t count = 0;
        for (const auto &item : items_)
            count += item->mark == 2 ? 1 : 0;
        // When nothing changed, no callback goes out and the owner is not touched.
        if (count == 0) {
            busy_ = false;
            return;
        }
        out = std::make_unique<CallbackValues>(count);
        std::size_t n = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            sOPCItem &item = *items_[i];
            if (item.mark != 2)
                continue;
            if (subscription)
                item.lastSentTimestamp = fileTimeTicks(read.timestamps[i]);
            out->clientHandles[n] = item.clientHandle;
            out->values[n] = read.values[i];
            // After the struct copy, the old slot is reset so read's destructor does not clear the
            // value now owned by out.
            VariantInit(&read.values[i]); // moved
            out->qualities[n] = read.qualities[i];
            out->timestamps[n] = read.timestamps[i];
            ++n;
        }
        busy_ = false;
        enabled = enabled_;
        clientGroup = settings_.clientHandle;
    }
    callSink(enabled, true, "OnDataChange", [&](IOPCDataCallback &sink) {
        // Subscriptions report transaction id 0 and a refresh reports the client's id; the master
        // error and every per-item error are S_OK.
        return sink.OnDataChange(subscription ? 0 : transactionId, clientGroup,
            masterQualityOf(out->qualities), S_OK, static_cast<DWORD>(out->clientHandles.size()),
            out->clientHandles.data(), out->values.data(), out->qualities.data(), out->timestamps.data(),
            out->errors.data());
    });
}
