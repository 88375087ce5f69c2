#pragma once

#include "GroupTickDriver.h"
#include "OpcDa.h"
#include "sConnectionPoint.h"
#include "sOPCAsyncIO2.h"
#include "sOPCItem.h"
#include "sTimer.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class sOPC;
class sOPCDataAccess;

// Revises a requested update rate: below 50 ms the group runs at 100 ms.
DWORD reviseUpdateRate(DWORD requested);

struct OpcGroupSettings {
    std::u16string name;
    bool active = false;
    DWORD updateRate = 100; // already revised
    OPCHANDLE clientHandle = 0;
    LONG timeBias = 0;
    FLOAT percentDeadband = 0;
    LCID localeId = 0;
};

// A group of items of one client, with its own tick (sGroupThread).
class sOPCGroup final : public IOPCGroupStateMgt,
                        public IOPCPublicGroupStateMgt,
                        public IOPCItemMgt,
                        public IOPCSyncIO,
                        public IOPCAsyncIO2,
                        public IConnectionPointContainer,
                        public GroupTickTarget
{
public:
    // A new group with one reference and its tick attached; null when out of memory.
    static sOPCGroup *create(sOPC &server, sOPCDataAccess &owner, OpcGroupSettings settings);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IOPCGroupStateMgt
    HRESULT GetState(DWORD *pUpdateRate, BOOL *pActive, LPWSTR *ppName, LONG *pTimeBias,
        FLOAT *pPercentDeadband, DWORD *pLCID, OPCHANDLE *phClientGroup, OPCHANDLE *phServerGroup) override;
    HRESULT SetState(DWORD *pRequestedUpdateRate, DWORD *pRevisedUpdateRate, BOOL *pActive, LONG *pTimeBias,
        FLOAT *pPercentDeadband, DWORD *pLCID, OPCHANDLE *phClientGroup) override;
    HRESULT SetName(LPCWSTR szName) override;
    HRESULT CloneGroup(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk) override;

    // IOPCPublicGroupStateMgt
    HRESULT GetState(BOOL *pPublic) override;
    HRESULT MoveToPublic() override;

    // IOPCItemMgt
    HRESULT AddItems(
        DWORD dwCount, OPCITEMDEF *pItemArray, OPCITEMRESULT **ppAddResults, HRESULT **ppErrors) override;
    HRESULT ValidateItems(DWORD dwCount, OPCITEMDEF *pItemArray, BOOL bBlobUpdate,
        OPCITEMRESULT **ppValidationResults, HRESULT **ppErrors) override;
    HRESULT RemoveItems(DWORD dwCount, OPCHANDLE *phServer, HRESULT **ppErrors) override;
    HRESULT SetActiveState(DWORD dwCount, OPCHANDLE *phServer, BOOL bActive, HRESULT **ppErrors) override;
    HRESULT SetClientHandles(
        DWORD dwCount, OPCHANDLE *phServer, OPCHANDLE *phClient, HRESULT **ppErrors) override;
    HRESULT SetDatatypes(
        DWORD dwCount, OPCHANDLE *phServer, VARTYPE *pRequestedDatatypes, HRESULT **ppErrors) override;
    HRESULT CreateEnumerator(REFIID riid, LPUNKNOWN *ppUnk) override;

    // IOPCSyncIO
    HRESULT Read(OPCDATASOURCE dwSource, DWORD dwCount, OPCHANDLE *phServer, OPCITEMSTATE **ppItemValues,
        HRESULT **ppErrors) override;
    HRESULT Write(DWORD dwCount, OPCHANDLE *phServer, VARIANT *pItemValues, HRESULT **ppErrors) override;

    // IOPCAsyncIO2
    HRESULT Read(DWORD dwCount, OPCHANDLE *phServer, DWORD dwTransactionID, DWORD *pdwCancelID,
        HRESULT **ppErrors) override;
    HRESULT Write(DWORD dwCount, OPCHANDLE *phServer, VARIANT *pItemValues, DWORD dwTransactionID,
        DWORD *pdwCancelID, HRESULT **ppErrors) override;
    HRESULT Refresh2(OPCDATASOURCE dwSource, DWORD dwTransactionID, DWORD *pdwCancelID) override;
    HRESULT Cancel2(DWORD dwCancelID) override;
    HRESULT SetEnable(BOOL bEnable) override;
    HRESULT GetEnable(BOOL *pbEnable) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints **ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP) override;

    // GroupTickTarget
    bool retainForTick() override { return retain(); }
    void releaseAfterTick() override;
    void tick() override;

    // For the server and the server object.
    bool retain(); // AddRef unless the group is already ending
    OPCHANDLE serverHandle() const { return serverHandle_; }
    std::u16string name() const;
    bool isPublic() const;
    // The server object is ending: the group stays usable for the client's
    // remaining references but no longer reaches it.
    void detachFromOwner();
    // The server is ending while a client still holds the group: its tick stops (a running one is
    // waited for), its items, queued operations and callback go, and every later call that needs
    // the server fails.
    void cutOffFromServer();

    // How many sink calls in a row may fail with "client gone" before the sink is let go.
    static constexpr int DeadSinkLimit = 3;

private:
    sOPCGroup(sOPC &server, sOPCDataAccess &owner, OpcGroupSettings settings);
    ~sOPCGroup();

    sOPCItem *findItemLocked(OPCHANDLE handle) const;
    // The per-item loop of the calls that take a list of server handles (lock_ held).
    template <typename Apply>
    HRESULT forEachItemLocked(DWORD count, const OPCHANDLE *handles, HRESULT **ppErrors, Apply apply);
    // The same for the calls that bring one value per handle (takes lock_).
    template <typename Value, typename Apply>
    HRESULT forEachItemValue(
        DWORD count, const OPCHANDLE *handles, Value *values, HRESULT **ppErrors, Apply apply);
    void readItemLocked(sOPCItem &item, bool device, VARIANT *value, WORD *quality, std::uint64_t *timestamp);
    HRESULT queue(std::unique_ptr<sOPCAsyncIO2> operation, DWORD *cancelId);
    // The start of every asynchronous call: its [out] arguments cleared (either may be null), then
    // CONNECT_E_NOCONNECTION while no client callback is advised, else S_OK.
    HRESULT beginAsync(DWORD *cancelId, HRESULT **ppErrors);
    // Queues an accepted read or write; its per-item errors go back all S_OK.
    HRESULT queueAccepted(std::unique_ptr<sOPCAsyncIO2> operation, DWORD *cancelId, HRESULT **ppErrors);
    void runOperation(sOPCAsyncIO2 &operation);
    // What the items of a queued read or write came to, and the group state their callback carries.
    struct OperationItems {
        bool anyOk = false;
        bool anyFailed = false;
        bool enabled = false;
        OPCHANDLE clientGroup = 0;
    };
    template <typename Visit> OperationItems visitOperationItems(const sOPCAsyncIO2 &operation, Visit visit);
    void runRead(sOPCAsyncIO2 &operation);
    void runWrite(sOPCAsyncIO2 &operation);
    void runDataChange(sOPCAsyncIO2::Kind kind, OPCDATASOURCE source, DWORD transactionId);
    void touchOwner();
    void touchOwnerLocked();
    // What a clone takes over from its group (copied under the group's lock).
    struct ItemCopy {
        sOPCNode *node;
        std::u16string accessPath;
        bool active;
        OPCHANDLE clientHandle;
        VARTYPE requestedType;
        WORD quality;
    };
    // Fills a new clone with the copied items; E_FAIL when the server has gone meanwhile.
    HRESULT takeClonedItems(const std::vector<ItemCopy> &items, bool enabled);
    void log(const std::string &text);
    // Counts a sink failure; after DeadSinkLimit "client gone" failures in a row the sink is let go.
    void noteSinkResult(IOPCDataCallback *sink, HRESULT result, const char *call);
    // Hands a finished operation to the client's sink through `callback(IOPCDataCallback &)`.
    template <typename Call> void callSink(bool enabled, bool send, const char *call, Call callback);
    void logCaught(const char *what);
    // One of the group's flags (guarded by lock_) handed out as a BOOL.
    HRESULT copyFlag(const bool &flag, BOOL *out) const;

    const OPCHANDLE serverHandle_;
    std::atomic<ULONG> references_ { 1 };

    mutable std::mutex lock_;
    sOPC *server_; // guarded by lock_; null once cut off from the server
    sOPCDataAccess *owner_; // guarded by lock_; null once the server object ended
    OpcGroupSettings settings_; // guarded by lock_
    bool public_ = false; // guarded by lock_
    bool enabled_ = true; // guarded by lock_
    bool busy_ = false; // guarded by lock_
    sTimer stopwatch_; // guarded by lock_
    std::vector<std::unique_ptr<sOPCItem>> items_; // guarded by lock_
    std::unordered_map<OPCHANDLE, sOPCItem *> itemsByHandle_; // guarded by lock_
    std::deque<std::unique_ptr<sOPCAsyncIO2>> operations_; // guarded by lock_
    DWORD lastCancelId_ = 0; // guarded by lock_
    std::atomic<int> failedSinkCalls_ { 0 };

    sConnectionPoint<IOPCDataCallback> dataCallbackPoint_;
    std::unique_ptr<GroupTickRegistration> tickRegistration_; // guarded by lock_
};
