/*
 * Implements the per-client server object: the COM interfaces a client reaches for server calls,
 * group management, browsing, item properties and the shutdown connection point. create registers
 * each object with sOPC. The object keeps its own group list, a browse position and a server
 * pointer, all under lock_. The server pointer is cleared when the server cuts the object off or
 * the object ends. From then on, calls routed through withServer return E_FAIL. New groups are
 * made by newGroup and listed here. RemoveGroup, cutOffFromServer and the destructor each detach a
 * listed group from this owner and release it.
 */
#include "sOPCDataAccess.h"

#include "TaskMemory.h"
#include "sOPC.h"
#include "sOPCGroup.h"
#include "sOPCStringEnumerator.h"

#include <algorithm>
#include <new>

namespace
{

// This is the standard COM IID of IEnumUnknown, used only to refuse that interface in
// CreateGroupEnumerator.
constexpr IID IID_IEnumUnknown { 0x00000100, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

std::u16string textOf(LPCWSTR text)
{
    // A null client string becomes an empty name and is not treated as an error.
    return text ? std::u16string(text) : std::u16string();
}

HRESULT returnString(const std::string &text, LPWSTR *out)
{
    *out = taskWideString(wideFromUtf8(text));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

sOPCDataAccess *sOPCDataAccess::create(sOPC &server)
{
    sOPCDataAccess *client = nullptr;
    try {
        client = new sOPCDataAccess(server);
    } catch (...) {
        // Allocation failure is reported as null, and the caller maps that to E_OUTOFMEMORY.
        return nullptr;
    }
    if (!server.addClient(client)) {
        // Clearing server_ first stops the destructor from calling removeClient for an object that
        // was never listed.
        client->server_ = nullptr; // the server is ending
        client->Release();
        return nullptr;
    }
    return client;
}

sOPCDataAccess::sOPCDataAccess(sOPC &server)
    : server_(&server)
    , startTime_(server.clock().fileTimeNow())
    , shutdownPoint_(*this, IID_IOPCShutdown)
{
    // The first server object constructed builds the address space. Every browse and lookup
    // afterwards sees a finished tree.
    server.ensureAddressSpace();
}

sOPCDataAccess::~sOPCDataAccess()
{
    sOPC *server = nullptr;
    std::vector<sOPCGroup *> groups;
    {
        std::lock_guard guard(lock_);
        server = server_;
        server_ = nullptr;
        // Swapping under the lock, then detaching and releasing after it is dropped, keeps lock_
        // free while group code runs.
        groups.swap(groups_);
    }
    if (server)
        server->removeClient(this);
    for (sOPCGroup *group : groups) {
        group->detachFromOwner();
        group->Release();
    }
}

void sOPCDataAccess::cutOffFromServer()
{
    std::vector<sOPCGroup *> groups;
    {
        std::lock_guard guard(lock_);
        server_ = nullptr;
        // Clearing server_ makes every later withServer call fail. The groups are detached and
        // released outside the lock, as in the destructor.
        groups.swap(groups_);
    }
    for (sOPCGroup *group : groups) {
        group->detachFromOwner();
        group->Release();
    }
    // Dropping the sink means notifyShutdown has nothing to call once the object is cut off.
    shutdownPoint_.dropSink();
}

template <typename Call> HRESULT sOPCDataAccess::withServer(Call call)
{
    return guarded([&]() -> HRESULT {
        // lock_ is held for the whole call. This serialises changes to browsePosition_ and keeps
        // server_ from being cleared in the middle of a call.
        std::lock_guard guard(lock_);
        if (!server_)
            return E_FAIL;
        return call(*server_);
    });
}

HRESULT sOPCDataAccess::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOPCServer)
        *object = static_cast<IOPCServer *>(this);
    else if (riid == IID_IOPCServerPublicGroups)
        *object = static_cast<IOPCServerPublicGroups *>(this);
    else if (riid == IID_IOPCCommon)
        *object = static_cast<IOPCCommon *>(this);
    else if (riid == IID_IOPCBrowseServerAddressSpace)
        *object = static_cast<IOPCBrowseServerAddressSpace *>(this);
    else if (riid == IID_IOPCItemProperties)
        *object = static_cast<IOPCItemProperties *>(this);
    else if (riid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG sOPCDataAccess::AddRef()
{
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG sOPCDataAccess::Release()
{
    // The acq_rel decrement makes every earlier write by other holders visible to the thread that
    // reaches zero and deletes.
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

bool sOPCDataAccess::retain()
{
    ULONG count = references_.load(std::memory_order_relaxed);
    // The count is only raised from a non-zero value. An object already at zero, and so being
    // destroyed, is never revived. A failed compare_exchange_weak reloads count and the loop tries
    // again.
    while (count != 0)
        if (references_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    return false;
}

// IOPCServer

HRESULT sOPCDataAccess::AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRequestedUpdateRate,
    OPCHANDLE hClientGroup, LONG *pTimeBias, FLOAT *pPercentDeadband, DWORD dwLCID, OPCHANDLE *phServerGroup,
    DWORD *pRevisedUpdateRate, REFIID riid, LPUNKNOWN *ppUnk)
{
    if (ppUnk)
        *ppUnk = nullptr;
    if (phServerGroup)
        *phServerGroup = 0;
    if (pRevisedUpdateRate)
        *pRevisedUpdateRate = 0;
    // The outputs are zeroed before the check, so the client sees defined values even on
    // E_INVALIDARG.
    if (!phServerGroup || !pRevisedUpdateRate || !ppUnk)
        return E_INVALIDARG;
    try {
        OpcGroupSettings settings;
        settings.name = textOf(szName);
        settings.active = bActive != FALSE;
        settings.updateRate = reviseUpdateRate(dwRequestedUpdateRate);
        settings.clientHandle = hClientGroup;
        settings.timeBias = pTimeBias ? *pTimeBias : 0;
        settings.percentDeadband = pPercentDeadband ? *pPercentDeadband : 0.0f;
        settings.localeId = dwLCID;
        // The test is written so that a NaN deadband fails both comparisons and is rejected, along
        // with values outside 0 to 100.
        if (!(settings.percentDeadband >= 0.0f && settings.percentDeadband <= 100.0f))
            return E_INVALIDARG;

        const DWORD revised = settings.updateRate;
        HRESULT made = S_OK;
        sOPCGroup *group = newGroup(std::move(settings), &made);
        if (!group)
            return made;
        const HRESULT queried = group->QueryInterface(riid, reinterpret_cast<void **>(ppUnk));
        const OPCHANDLE handle = group->serverHandle();
        // This releases the extra reference newGroup returned. The group stays alive through
        // groups_ and through whatever interface the query handed out.
        group->Release();
        if (FAILED(queried)) {
            // A failed query must not leave a group the client cannot reach, so it is taken back
            // out of the list.
            RemoveGroup(handle, TRUE);
            return queried;
        }
        *phServerGroup = handle;
        *pRevisedUpdateRate = revised;
        // Success is reported only when the revised rate equals the requested one. Any change
        // gives OPC_S_UNSUPPORTEDRATE along with the revised rate.
        return revised == dwRequestedUpdateRate ? S_OK : OPC_S_UNSUPPORTEDRATE;
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT sOPCDataAccess::GetErrorString(HRESULT dwError, LCID, LPWSTR *ppString)
{
    return guarded([&]() -> HRESULT {
        if (!ppString)
            return E_INVALIDARG;
        return returnString("Unknown Error Code: " + std::to_string(dwError), ppString);
    });
}

HRESULT sOPCDataAccess::findGroup(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk)
{
    return guarded([&]() -> HRESULT {
        if (!ppUnk)
            return E_INVALIDARG;
        *ppUnk = nullptr;
        const std::u16string name = textOf(szName);
        std::lock_guard guard(lock_);
        // The first group whose name matches wins. An empty name matches the first unnamed group,
        // because unnamed groups may repeat.
        for (sOPCGroup *group : groups_)
            if (group->name() == name)
                return group->QueryInterface(riid, reinterpret_cast<void **>(ppUnk));
        return E_INVALIDARG;
    });
}

HRESULT sOPCDataAccess::GetGroupByName(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk)
{
    return findGroup(szName, riid, ppUnk);
}

HRESULT sOPCDataAccess::GetStatus(OPCSERVERSTATUS **ppServerStatus)
{
    if (!ppServerStatus)
        return E_INVALIDARG;
    *ppServerStatus = nullptr;
    std::uint64_t now = 0;
    // The server is consulted only for the current time. It also confirms the object has not been
    // cut off, and a cut-off object fails the whole call.
    if (withServer([&](sOPC &server) {
            now = server.clock().fileTimeNow();
            return S_OK;
        })
        != S_OK)
        return E_FAIL;
    auto *status = taskArray<OPCSERVERSTATUS>(1);
    if (!status)
        return E_OUTOFMEMORY;
    // Vendor info is an allocated empty string, not null, because the caller frees every string in
    // the status.
    status->szVendorInfo = taskWideString(u"");
    if (!status->szVendorInfo) {
        CoTaskMemFree(status);
        return E_OUTOFMEMORY;
    }
    status->ftStartTime = fileTimeFromTicks(startTime_);
    status->ftCurrentTime = fileTimeFromTicks(now);
    status->ftLastUpdateTime = fileTimeFromTicks(lastUpdateTime_.load(std::memory_order_relaxed));
    status->dwServerState = OPC_STATUS_RUNNING;
    // This counts only the groups listed under this server object, not groups across all clients.
    status->dwGroupCount = static_cast<DWORD>(groupCount());
    status->dwBandWidth = 0xFFFFFFFFu;
    status->wMajorVersion = 1;
    status->wMinorVersion = 1;
    status->wBuildNumber = 2;
    *ppServerStatus = status;
    return S_OK;
}

HRESULT sOPCDataAccess::RemoveGroup(OPCHANDLE hServerGroup, BOOL)
{
    sOPCGroup *removed = nullptr;
    {
        std::lock_guard guard(lock_);
        auto found = std::find_if(groups_.begin(), groups_.end(),
            [&](sOPCGroup *group) { return group->serverHandle() == hServerGroup; });
        if (found != groups_.end()) {
            removed = *found;
            groups_.erase(found);
        }
    }
    if (removed) {
        // The client may keep using the group after this server object has ended.
        removed->detachFromOwner();
        removed->Release();
    }
    // S_OK is returned even when no group has this handle, and the force flag is ignored.
    return S_OK;
}

HRESULT sOPCDataAccess::CreateGroupEnumerator(OPCENUMSCOPE dwScope, REFIID riid, LPUNKNOWN *ppUnk)
{
    if (!ppUnk)
        return E_INVALIDARG;
    *ppUnk = nullptr;
    // Only name lists are offered; an IEnumUnknown caller would misread them.
    if (riid == IID_IEnumUnknown)
        return E_NOINTERFACE;
    std::vector<std::u16string> names;
    try {
        std::lock_guard guard(lock_);
        for (sOPCGroup *group : groups_) {
            const bool isPublic = group->isPublic();
            bool wanted = !isPublic;
            // The private scopes, and any unlisted scope, select non-public groups. The public
            // scopes select public groups, and the all scopes select every group.
            if (dwScope == OPC_ENUM_PUBLIC_CONNECTIONS || dwScope == OPC_ENUM_PUBLIC)
                wanted = isPublic;
            else if (dwScope == OPC_ENUM_ALL_CONNECTIONS || dwScope == OPC_ENUM_ALL)
                wanted = true;
            if (wanted)
                names.push_back(group->name());
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    sOPCStringEnumerator *enumerator = sOPCStringEnumerator::create(std::move(names));
    if (!enumerator)
        return E_OUTOFMEMORY;
    const HRESULT result = enumerator->QueryInterface(riid, reinterpret_cast<void **>(ppUnk));
    enumerator->Release();
    return result;
}

// IOPCServerPublicGroups

HRESULT sOPCDataAccess::GetPublicGroupByName(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk)
{
    return findGroup(szName, riid, ppUnk);
}

HRESULT sOPCDataAccess::RemovePublicGroup(OPCHANDLE hServerGroup, BOOL bForce)
{
    return RemoveGroup(hServerGroup, bForce);
}

// IOPCCommon

HRESULT sOPCDataAccess::SetLocaleID(LCID dwLcid)
{
    // Any locale id is stored unchecked. It only comes back through GetLocaleID.
    localeId_.store(dwLcid, std::memory_order_relaxed);
    return S_OK;
}

HRESULT sOPCDataAccess::GetLocaleID(LCID *pdwLcid)
{
    if (!pdwLcid)
        return E_INVALIDARG;
    *pdwLcid = localeId_.load(std::memory_order_relaxed);
    return S_OK;
}

HRESULT sOPCDataAccess::QueryAvailableLocaleIDs(DWORD *pdwCount, LCID **pdwLcid)
{
    if (pdwCount)
        *pdwCount = 0;
    if (pdwLcid)
        *pdwLcid = nullptr;
    if (!pdwCount || !pdwLcid)
        return E_INVALIDARG;
    // S_FALSE with a zero count and a null list means no locales are offered.
    return S_FALSE;
}

HRESULT sOPCDataAccess::GetErrorString(HRESULT dwError, LPWSTR *ppString)
{
    return guarded([&]() -> HRESULT {
        if (!ppString)
            return E_INVALIDARG;
        return returnString("Unknown Data Access error code: " + std::to_string(dwError), ppString);
    });
}

HRESULT sOPCDataAccess::SetClientName(LPCWSTR szName)
{
    try {
        std::lock_guard guard(lock_);
        clientName_ = textOf(szName);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

std::u16string sOPCDataAccess::clientName() const
{
    std::lock_guard guard(lock_);
    return clientName_;
}

// IOPCBrowseServerAddressSpace

HRESULT sOPCDataAccess::QueryOrganization(OPCNAMESPACETYPE *pNameSpaceType)
{
    if (!pNameSpaceType)
        return E_INVALIDARG;
    *pNameSpaceType = OPC_NS_HIERARCHIAL;
    return S_OK;
}

HRESULT sOPCDataAccess::ChangeBrowsePosition(OPCBROWSEDIRECTION dwBrowseDirection, LPCWSTR szString)
{
    return withServer([&](sOPC &server) -> HRESULT {
        const std::u16string name = textOf(szString);
        switch (dwBrowseDirection) {
        case OPC_BROWSE_UP: {
            // Going up from the root fails. If the current node cannot be found, the position
            // falls back to the root.
            if (browsePosition_ == 0)
                return E_FAIL;
            sOPCNode *current = server.findNode(browsePosition_);
            browsePosition_ = current ? current->parentId : 0;
            return S_OK;
        }
        case OPC_BROWSE_DOWN:
            // Only a branch child with exactly this name can be entered. Leaves and properties are
            // skipped.
            for (sOPCNode *child : server.childrenOf(browsePosition_))
                if (child->kind == OpcNodeKind::Branch && child->name == name) {
                    browsePosition_ = child->id;
                    return S_OK;
                }
            return E_FAIL;
        case OPC_BROWSE_TO: {
            // An empty string moves to the root. Any other string must be the item ID of a branch.
            if (name.empty()) {
                browsePosition_ = 0;
                return S_OK;
            }
            sOPCNode *target = server.findNode(name);
            if (!target || target->kind != OpcNodeKind::Branch)
                return E_INVALIDARG;
            browsePosition_ = target->id;
            return S_OK;
        }
        default:
            // An unknown direction leaves the position as it is and still reports success.
            return S_OK;
        }
    });
}

HRESULT sOPCDataAccess::BrowseOPCItemIDs(
    OPCBROWSETYPE dwBrowseFilterType, LPCWSTR, VARTYPE, DWORD, LPENUMSTRING *ppIEnumString)
{
    if (!ppIEnumString)
        return E_INVALIDARG;
    *ppIEnumString = nullptr;
    std::vector<std::u16string> names;
    const HRESULT listed = withServer([&](sOPC &server) -> HRESULT {
        // Only the branch and leaf filters list anything. Any other browse type yields an empty
        // enumerator. The name filter, type and access filters are not applied.
        if (dwBrowseFilterType == OPC_BRANCH || dwBrowseFilterType == OPC_LEAF) {
            const OpcNodeKind wanted
                = dwBrowseFilterType == OPC_BRANCH ? OpcNodeKind::Branch : OpcNodeKind::Leaf;
            for (sOPCNode *child : server.childrenOf(browsePosition_))
                if (child->kind == wanted)
                    names.push_back(child->name);
        }
        return S_OK;
    });
    if (listed != S_OK)
        return listed;
    *ppIEnumString = sOPCStringEnumerator::create(std::move(names));
    return *ppIEnumString ? S_OK : E_OUTOFMEMORY;
}

HRESULT sOPCDataAccess::GetItemID(LPWSTR szItemDataID, LPWSTR *szItemID)
{
    return withServer([&](sOPC &server) -> HRESULT {
        if (!szItemID)
            return E_INVALIDARG;
        *szItemID = nullptr;
        const std::u16string name = textOf(szItemDataID);
        // A name with no matching child at the current position gives "?". Children of any kind
        // can match.
        std::u16string itemId = u"?";
        for (sOPCNode *child : server.childrenOf(browsePosition_))
            if (child->name == name) {
                itemId = child->itemId;
                break;
            }
        *szItemID = taskWideString(itemId);
        return *szItemID ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT sOPCDataAccess::BrowseAccessPaths(LPCWSTR szItemID, LPENUMSTRING *ppIEnumString)
{
    return withServer([&](sOPC &server) -> HRESULT {
        if (!ppIEnumString)
            return E_INVALIDARG;
        *ppIEnumString = nullptr;
        std::vector<std::u16string> paths;
        // An unknown item gets an empty path list and S_OK, not an error.
        if (sOPCNode *node = server.findNode(textOf(szItemID)))
            paths = node->accessPaths;
        *ppIEnumString = sOPCStringEnumerator::create(std::move(paths));
        return *ppIEnumString ? S_OK : E_OUTOFMEMORY;
    });
}

// IOPCItemProperties

HRESULT sOPCDataAccess::QueryAvailableProperties(
    LPWSTR szItemID, DWORD *pdwCount, DWORD **ppPropertyIDs, LPWSTR **ppDescriptions, VARTYPE **ppvtDataTypes)
{
    return withServer([&](sOPC &server) -> HRESULT {
        if (pdwCount)
            *pdwCount = 0;
        if (ppPropertyIDs)
            *ppPropertyIDs = nullptr;
        if (ppDescriptions)
            *ppDescriptions = nullptr;
        if (ppvtDataTypes)
            *ppvtDataTypes = nullptr;
        if (!pdwCount || !ppPropertyIDs || !ppDescriptions || !ppvtDataTypes)
            return E_INVALIDARG;
        sOPCNode *node = server.findNode(textOf(szItemID));
        if (!node)
            return OPC_E_INVALIDITEMID;
        std::vector<const sOPCNode *> properties;
        for (const sOPCNode *child : node->children)
            if (child->kind == OpcNodeKind::Property)
                properties.push_back(child);
        // An item with no property children returns S_OK with a zero count and null arrays.
        if (properties.empty())
            return S_OK;
        auto *ids = taskArray<DWORD>(properties.size());
        auto *descriptions = taskArray<LPWSTR>(properties.size());
        auto *types = taskArray<VARTYPE>(properties.size());
        bool ok = ids && descriptions && types;
        for (std::size_t i = 0; ok && i < properties.size(); ++i) {
            ids[i] = properties[i]->propertyId;
            types[i] = properties[i]->propertyType;
            descriptions[i] = taskWideString(properties[i]->propertyDescription);
            ok = descriptions[i] != nullptr;
        }
        // If any allocation fails, everything already allocated is freed and no partial result
        // reaches the client.
        if (!ok) {
            if (descriptions)
                for (std::size_t i = 0; i < properties.size(); ++i)
                    CoTaskMemFree(descriptions[i]);
            CoTaskMemFree(ids);
            CoTaskMemFree(descriptions);
            CoTaskMemFree(types);
            return E_OUTOFMEMORY;
        }
        *pdwCount = static_cast<DWORD>(properties.size());
        *ppPropertyIDs = ids;
        *ppDescriptions = descriptions;
        *ppvtDataTypes = types;
        return S_OK;
    });
}

HRESULT sOPCDataAccess::GetItemProperties(
    LPWSTR szItemID, DWORD dwCount, DWORD *pdwPropertyIDs, VARIANT **ppvData, HRESULT **ppErrors)
{
    return withServer([&](sOPC &server) -> HRESULT {
        if (ppvData)
            *ppvData = nullptr;
        if (ppErrors)
            *ppErrors = nullptr;
        if (!ppvData || !ppErrors)
            return E_INVALIDARG;
        sOPCNode *node = server.findNode(textOf(szItemID));
        if (!node)
            return OPC_E_INVALIDITEMID;
        if (dwCount == 0 || !pdwPropertyIDs)
            return E_INVALIDARG;
        VARIANT *values = nullptr;
        HRESULT *errors = nullptr;
        // One allocation call provides both arrays of dwCount entries.
        if (!taskArrays(dwCount, values, errors))
            return E_OUTOFMEMORY;
        for (DWORD i = 0; i < dwCount; ++i) {
            VariantInit(&values[i]);
            errors[i] = S_OK;
            for (sOPCNode *child : node->children)
                if (child->kind == OpcNodeKind::Property && child->propertyId == pdwPropertyIDs[i]) {
                    std::lock_guard guard(child->valueLock);
                    VariantCopy(&values[i], &child->value);
                    break;
                }
        }
        *ppvData = values;
        *ppErrors = errors;
        return S_OK;
    });
}

HRESULT sOPCDataAccess::LookupItemIDs(
    LPWSTR szItemID, DWORD dwCount, DWORD *pdwPropertyIDs, LPWSTR **ppszNewItemIDs, HRESULT **ppErrors)
{
    return withServer([&](sOPC &server) -> HRESULT {
        if (ppszNewItemIDs)
            *ppszNewItemIDs = nullptr;
        if (ppErrors)
            *ppErrors = nullptr;
        if (!ppszNewItemIDs || !ppErrors)
            return E_INVALIDARG;
        if (!server.findNode(textOf(szItemID)))
            return OPC_E_INVALIDITEMID;
        if (dwCount == 0 || !pdwPropertyIDs)
            return E_INVALIDARG;
        auto *ids = taskArray<LPWSTR>(dwCount);
        auto *errors = taskArray<HRESULT>(dwCount);
        bool ok = ids && errors;
        for (DWORD i = 0; ok && i < dwCount; ++i) {
            // Every requested property gets an empty item ID and S_OK.
            ids[i] = taskWideString(u"");
            ok = ids[i] != nullptr;
            errors[i] = S_OK;
        }
        if (!ok) {
            if (ids)
                for (DWORD i = 0; i < dwCount; ++i)
                    CoTaskMemFree(ids[i]);
            CoTaskMemFree(ids);
            CoTaskMemFree(errors);
            return E_OUTOFMEMORY;
        }
        *ppszNewItemIDs = ids;
        *ppErrors = errors;
        return S_OK;
    });
}

// IConnectionPointContainer

HRESULT sOPCDataAccess::EnumConnectionPoints(IEnumConnectionPoints **ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT sOPCDataAccess::FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (riid != IID_IOPCShutdown)
        return E_NOINTERFACE;
    *ppCP = &shutdownPoint_;
    shutdownPoint_.AddRef();
    return S_OK;
}

// For the singleton and the groups.

int sOPCDataAccess::groupCount() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(groups_.size());
}

void sOPCDataAccess::notifyShutdown(std::u16string_view reason)
{
    // Called by the server itself, which is there for the whole call.
    sOPC *server = nullptr;
    {
        std::lock_guard guard(lock_);
        // server_ is copied under the lock, but the sink is called after the lock is dropped. This
        // lets the client call back into this object from ShutdownRequest.
        server = server_;
    }
    ComPtr<IOPCShutdown> sink = shutdownPoint_.sink();
    if (!sink || !server)
        return;
    // The reason is copied into a string so that the sink receives a NUL-terminated pointer.
    const std::u16string text(reason);
    try {
        const HRESULT result = sink->ShutdownRequest(text.c_str());
        if (FAILED(result))
            server->log().logMessage("ShutdownRequest failed: " + std::to_string(result));
    } catch (...) {
        server->log().logMessage("ShutdownRequest threw");
    }
}

void sOPCDataAccess::touchLastUpdate(std::uint64_t fileTime)
{
    lastUpdateTime_.store(fileTime, std::memory_order_relaxed);
}

sOPCGroup *sOPCDataAccess::newGroup(OpcGroupSettings settings, HRESULT *result)
{
    std::lock_guard guard(lock_);
    if (!server_) {
        *result = E_FAIL;
        return nullptr;
    }
    // Unnamed groups are not compared, so a client may add several.
    if (!settings.name.empty() && std::any_of(groups_.begin(), groups_.end(), [&](sOPCGroup *group) {
            return group->name() == settings.name;
        })) {
        *result = OPC_E_DUPLICATENAME;
        return nullptr;
    }
    try {
        // Reserving before the group is made means the push_back below cannot throw. A group that
        // was created is therefore always listed.
        groups_.reserve(groups_.size() + 1);
    } catch (...) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    sOPCGroup *group = sOPCGroup::create(*server_, *this, std::move(settings));
    if (!group) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    groups_.push_back(group);
    // This second reference goes to the caller. The one held through groups_ is later released by
    // RemoveGroup, cutOffFromServer or the destructor.
    group->AddRef();
    *result = S_OK;
    return group;
}
