#pragma once

#include "OpcDa.h"
#include "sConnectionPoint.h"
#include "sOPCGroup.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class sOPC;

// The server object of one client connection.
class sOPCDataAccess final : public IOPCServer,
                             public IOPCServerPublicGroups,
                             public IOPCCommon,
                             public IOPCBrowseServerAddressSpace,
                             public IOPCItemProperties,
                             public IConnectionPointContainer
{
public:
    // A new server object with one reference, registered with the singleton.
    static sOPCDataAccess *create(sOPC &server);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IOPCServer
    HRESULT AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRequestedUpdateRate, OPCHANDLE hClientGroup,
        LONG *pTimeBias, FLOAT *pPercentDeadband, DWORD dwLCID, OPCHANDLE *phServerGroup,
        DWORD *pRevisedUpdateRate, REFIID riid, LPUNKNOWN *ppUnk) override;
    HRESULT GetErrorString(HRESULT dwError, LCID dwLocale, LPWSTR *ppString) override;
    HRESULT GetGroupByName(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk) override;
    HRESULT GetStatus(OPCSERVERSTATUS **ppServerStatus) override;
    HRESULT RemoveGroup(OPCHANDLE hServerGroup, BOOL bForce) override;
    HRESULT CreateGroupEnumerator(OPCENUMSCOPE dwScope, REFIID riid, LPUNKNOWN *ppUnk) override;

    // IOPCServerPublicGroups
    HRESULT GetPublicGroupByName(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk) override;
    HRESULT RemovePublicGroup(OPCHANDLE hServerGroup, BOOL bForce) override;

    // IOPCCommon
    HRESULT SetLocaleID(LCID dwLcid) override;
    HRESULT GetLocaleID(LCID *pdwLcid) override;
    HRESULT QueryAvailableLocaleIDs(DWORD *pdwCount, LCID **pdwLcid) override;
    HRESULT GetErrorString(HRESULT dwError, LPWSTR *ppString) override;
    HRESULT SetClientName(LPCWSTR szName) override;

    // IOPCBrowseServerAddressSpace
    HRESULT QueryOrganization(OPCNAMESPACETYPE *pNameSpaceType) override;
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION dwBrowseDirection, LPCWSTR szString) override;
    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE dwBrowseFilterType, LPCWSTR szFilterCriteria,
        VARTYPE vtDataTypeFilter, DWORD dwAccessRightsFilter, LPENUMSTRING *ppIEnumString) override;
    HRESULT GetItemID(LPWSTR szItemDataID, LPWSTR *szItemID) override;
    HRESULT BrowseAccessPaths(LPCWSTR szItemID, LPENUMSTRING *ppIEnumString) override;

    // IOPCItemProperties
    HRESULT QueryAvailableProperties(LPWSTR szItemID, DWORD *pdwCount, DWORD **ppPropertyIDs,
        LPWSTR **ppDescriptions, VARTYPE **ppvtDataTypes) override;
    HRESULT GetItemProperties(LPWSTR szItemID, DWORD dwCount, DWORD *pdwPropertyIDs, VARIANT **ppvData,
        HRESULT **ppErrors) override;
    HRESULT LookupItemIDs(LPWSTR szItemID, DWORD dwCount, DWORD *pdwPropertyIDs, LPWSTR **ppszNewItemIDs,
        HRESULT **ppErrors) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints **ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP) override;

    // For the singleton and the groups.
    bool retain(); // AddRef unless the object is already ending
    int groupCount() const;
    void notifyShutdown(std::u16string_view reason);
    void touchLastUpdate(std::uint64_t fileTime);
    // A new group in this client's list with these settings: the list keeps one reference and the
    // caller gets another; null with the reason in *result (a name in use, the server gone).
    sOPCGroup *newGroup(OpcGroupSettings settings, HRESULT *result);
    std::u16string clientName() const;
    // The server is ending while the client still holds this object: its groups are let go and
    // every later call that needs the server fails with E_FAIL.
    void cutOffFromServer();

private:
    explicit sOPCDataAccess(sOPC &server);
    ~sOPCDataAccess();
    HRESULT findGroup(LPCWSTR name, REFIID riid, LPUNKNOWN *ppUnk);
    // Runs `call(server)` under lock_ while the server is there, else E_FAIL.
    template <typename Call> HRESULT withServer(Call call);

    sOPC *server_; // guarded by lock_; null once cut off from the server
    std::atomic<ULONG> references_ { 1 };
    const std::uint64_t startTime_;
    std::atomic<std::uint64_t> lastUpdateTime_ { 0 };
    std::atomic<LCID> localeId_ { 0 };

    mutable std::mutex lock_;
    std::u16string clientName_; // guarded by lock_
    int browsePosition_ = 0; // guarded by lock_; a branch id, 0 = root
    std::vector<sOPCGroup *> groups_; // guarded by lock_; one reference each

    sConnectionPoint<IOPCShutdown> shutdownPoint_;
};
