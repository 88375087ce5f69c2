/*
 * Declares the OPC DA 2.0 data model for the COM layer: enums, structs whose 64-bit layout is
 * pinned by static_asserts, OPC result and quality codes, the abstract interfaces and their
 * interface ids. Clients and the server exchange the structs through the interfaces' pointer
 * arguments. The ** out parameters hand back arrays that the receiver frees, under the COM layer's
 * task-memory rule. Each interface derives from IUnknown and protects its destructor, so its first
 * own method sits in vtable slot 3.
 */
#pragma once

// C++ declarations of the interfaces in opcda.idl, slot for slot; a test holds
// them against the IDL (interface ids and method order).

#include "ComInterfaces.h"

using OPCHANDLE = DWORD;

// Each enum is pinned to 32 bits so it fills a DWORD-sized slot in structs and argument lists;
// values count up from the first one given, so OPC_DS_DEVICE is 2 and OPC_BROWSE_TO is 3.
enum OPCDATASOURCE : std::int32_t { OPC_DS_CACHE = 1, OPC_DS_DEVICE };
enum OPCBROWSETYPE : std::int32_t { OPC_BRANCH = 1, OPC_LEAF, OPC_FLAT };
enum OPCNAMESPACETYPE : std::int32_t { OPC_NS_HIERARCHIAL = 1, OPC_NS_FLAT };
enum OPCBROWSEDIRECTION : std::int32_t { OPC_BROWSE_UP = 1, OPC_BROWSE_DOWN, OPC_BROWSE_TO };
enum OPCEUTYPE : std::int32_t { OPC_NOENUM = 0, OPC_ANALOG, OPC_ENUMERATED };
// OPC_STATUS_RUNNING is 1 and the rest follow in order, ending with OPC_STATUS_TEST at 5.
enum OPCSERVERSTATE : std::int32_t {
    OPC_STATUS_RUNNING = 1,
    OPC_STATUS_FAILED,
    OPC_STATUS_NOCONFIG,
    OPC_STATUS_SUSPENDED,
    OPC_STATUS_TEST
};
enum OPCENUMSCOPE : std::int32_t {
    OPC_ENUM_PRIVATE_CONNECTIONS = 1,
    OPC_ENUM_PUBLIC_CONNECTIONS,
    OPC_ENUM_ALL_CONNECTIONS,
    OPC_ENUM_PRIVATE,
    OPC_ENUM_PUBLIC,
    OPC_ENUM_ALL
};

// The three FILETIMEs take 24 bytes, the state and two DWORDs bring it to 36, and the four WORDs
// to 44; four bytes of padding then put szVendorInfo at 48, making 56 bytes in all.
struct OPCSERVERSTATUS {
    FILETIME ftStartTime;
    FILETIME ftCurrentTime;
    FILETIME ftLastUpdateTime;
    OPCSERVERSTATE dwServerState;
    DWORD dwGroupCount;
    DWORD dwBandWidth;
    WORD wMajorVersion;
    WORD wMinorVersion;
    WORD wBuildNumber;
    WORD wReserved;
    LPWSTR szVendorInfo;
};

// Pointers sit at 0 and 8, and three 4-byte fields end at 28, so alignment moves pBlob to 32; the
// two 2-byte fields at 40 and 42 are padded out to 48.
struct OPCITEMDEF {
    LPWSTR szAccessPath;
    LPWSTR szItemID;
    BOOL bActive;
    OPCHANDLE hClient;
    DWORD dwBlobSize;
    BYTE *pBlob;
    VARTYPE vtRequestedDataType;
    WORD wReserved;
};

// Five 4-byte fields from 16 end at 36, and padding puts pBlob at 40; the two VARTYPEs and
// dwEUType fill 48 to 56, and the 24-byte vEUInfo ends at 80.
struct OPCITEMATTRIBUTES {
    LPWSTR szAccessPath;
    LPWSTR szItemID;
    BOOL bActive;
    OPCHANDLE hClient;
    OPCHANDLE hServer;
    DWORD dwAccessRights;
    DWORD dwBlobSize;
    BYTE *pBlob;
    VARTYPE vtRequestedDataType;
    VARTYPE vtCanonicalDataType;
    OPCEUTYPE dwEUType;
    VARIANT vEUInfo;
};

// No padding is needed, because 4 + 2 + 2 + 4 + 4 bytes bring pBlob to 16.
struct OPCITEMRESULT {
    OPCHANDLE hServer;
    VARTYPE vtCanonicalDataType;
    WORD wReserved;
    DWORD dwAccessRights;
    DWORD dwBlobSize;
    BYTE *pBlob;
};

// FILETIME has 4-byte alignment, so it follows hClient at 4; the two WORDs reach 16, where the
// 8-aligned VARIANT starts.
struct OPCITEMSTATE {
    OPCHANDLE hClient;
    FILETIME ftTimeStamp;
    WORD wQuality;
    WORD wReserved;
    VARIANT vDataValue;
};

// Each assert fails the build if a compiler or target lays a struct out differently, for instance
// with 4-byte pointers.
static_assert(sizeof(OPCSERVERSTATUS) == 56 && offsetof(OPCSERVERSTATUS, szVendorInfo) == 48);
static_assert(sizeof(OPCITEMDEF) == 48 && offsetof(OPCITEMDEF, pBlob) == 32);
static_assert(sizeof(OPCITEMATTRIBUTES) == 80 && offsetof(OPCITEMATTRIBUTES, vEUInfo) == 56);
static_assert(sizeof(OPCITEMRESULT) == 24 && offsetof(OPCITEMRESULT, pBlob) == 16);
static_assert(sizeof(OPCITEMSTATE) == 40 && offsetof(OPCITEMSTATE, vDataValue) == 16);

// These are bit flags, so an item that is both readable and writeable reports 0x3.
constexpr DWORD OPC_READABLE = 0x1;
constexpr DWORD OPC_WRITEABLE = 0x2;

// The OPC_E codes have the severity bit set, so FAILED holds for them; the OPC_S codes are
// non-negative, so SUCCEEDED holds even though they differ from S_OK.
constexpr HRESULT OPC_E_INVALIDHANDLE = static_cast<HRESULT>(0xC0040001u);
constexpr HRESULT OPC_E_BADTYPE = static_cast<HRESULT>(0xC0040004u);
constexpr HRESULT OPC_E_PUBLIC = static_cast<HRESULT>(0xC0040005u);
constexpr HRESULT OPC_E_BADRIGHTS = static_cast<HRESULT>(0xC0040006u);
constexpr HRESULT OPC_E_UNKNOWNITEMID = static_cast<HRESULT>(0xC0040007u);
constexpr HRESULT OPC_E_INVALIDITEMID = static_cast<HRESULT>(0xC0040008u);
constexpr HRESULT OPC_E_INVALIDFILTER = static_cast<HRESULT>(0xC0040009u);
constexpr HRESULT OPC_E_UNKNOWNPATH = static_cast<HRESULT>(0xC004000Au);
constexpr HRESULT OPC_E_RANGE = static_cast<HRESULT>(0xC004000Bu);
constexpr HRESULT OPC_E_DUPLICATENAME = static_cast<HRESULT>(0xC004000Cu);
constexpr HRESULT OPC_S_UNSUPPORTEDRATE = static_cast<HRESULT>(0x0004000Du);
constexpr HRESULT OPC_S_CLAMP = static_cast<HRESULT>(0x0004000Eu);
constexpr HRESULT OPC_S_INUSE = static_cast<HRESULT>(0x0004000Fu);
constexpr HRESULT OPC_E_INVALIDCONFIG = static_cast<HRESULT>(0xC0040010u);
constexpr HRESULT OPC_E_NOTFOUND = static_cast<HRESULT>(0xC0040011u);
constexpr HRESULT OPC_E_INVALID_PID = static_cast<HRESULT>(0xC0040203u);

// Only the top two bits decide the quality class: OPC_QUALITY_OUT_OF_SERVICE & OPC_QUALITY_MASK is
// 0x1C & 0xC0 = 0x00, the bad class.
constexpr WORD OPC_QUALITY_BAD = 0x00;
constexpr WORD OPC_QUALITY_OUT_OF_SERVICE = 0x1C;
constexpr WORD OPC_QUALITY_GOOD = 0xC0;
constexpr WORD OPC_QUALITY_MASK = 0xC0; // the quality bits of a quality word

// Methods are declared in vtable order after IUnknown's three, so AddGroup is slot 3 and
// CreateGroupEnumerator is slot 8; reordering or inserting a method breaks every client compiled
// against the IDL.
struct IOPCServer : IUnknown {
    virtual HRESULT AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRequestedUpdateRate,
        OPCHANDLE hClientGroup, LONG *pTimeBias, FLOAT *pPercentDeadband, DWORD dwLCID,
        OPCHANDLE *phServerGroup, DWORD *pRevisedUpdateRate, REFIID riid, LPUNKNOWN *ppUnk)
        = 0;
    virtual HRESULT GetErrorString(HRESULT dwError, LCID dwLocale, LPWSTR *ppString) = 0;
    virtual HRESULT GetGroupByName(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk) = 0;
    virtual HRESULT GetStatus(OPCSERVERSTATUS **ppServerStatus) = 0;
    virtual HRESULT RemoveGroup(OPCHANDLE hServerGroup, BOOL bForce) = 0;
    virtual HRESULT CreateGroupEnumerator(OPCENUMSCOPE dwScope, REFIID riid, LPUNKNOWN *ppUnk) = 0;

protected:
    // Objects can't be deleted through this interface; their lifetime ends through Release.
    ~IOPCServer() = default;
};

struct IOPCServerPublicGroups : IUnknown {
    virtual HRESULT GetPublicGroupByName(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk) = 0;
    virtual HRESULT RemovePublicGroup(OPCHANDLE hServerGroup, BOOL bForce) = 0;

protected:
    ~IOPCServerPublicGroups() = default;
};

struct IOPCBrowseServerAddressSpace : IUnknown {
    virtual HRESULT QueryOrganization(OPCNAMESPACETYPE *pNameSpaceType) = 0;
    virtual HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION dwBrowseDirection, LPCWSTR szString) = 0;
    virtual HRESULT BrowseOPCItemIDs(OPCBROWSETYPE dwBrowseFilterType, LPCWSTR szFilterCriteria,
        VARTYPE vtDataTypeFilter, DWORD dwAccessRightsFilter, LPENUMSTRING *ppIEnumString)
        = 0;
    virtual HRESULT GetItemID(LPWSTR szItemDataID, LPWSTR *szItemID) = 0;
    virtual HRESULT BrowseAccessPaths(LPCWSTR szItemID, LPENUMSTRING *ppIEnumString) = 0;

protected:
    ~IOPCBrowseServerAddressSpace() = default;
};

struct IOPCGroupStateMgt : IUnknown {
    virtual HRESULT GetState(DWORD *pUpdateRate, BOOL *pActive, LPWSTR *ppName, LONG *pTimeBias,
        FLOAT *pPercentDeadband, DWORD *pLCID, OPCHANDLE *phClientGroup, OPCHANDLE *phServerGroup)
        = 0;
    virtual HRESULT SetState(DWORD *pRequestedUpdateRate, DWORD *pRevisedUpdateRate, BOOL *pActive,
        LONG *pTimeBias, FLOAT *pPercentDeadband, DWORD *pLCID, OPCHANDLE *phClientGroup)
        = 0;
    virtual HRESULT SetName(LPCWSTR szName) = 0;
    virtual HRESULT CloneGroup(LPCWSTR szName, REFIID riid, LPUNKNOWN *ppUnk) = 0;

protected:
    ~IOPCGroupStateMgt() = default;
};

struct IOPCPublicGroupStateMgt : IUnknown {
    virtual HRESULT GetState(BOOL *pPublic) = 0;
    virtual HRESULT MoveToPublic() = 0;

protected:
    ~IOPCPublicGroupStateMgt() = default;
};

// Read returns one OPCITEMSTATE and one HRESULT for each handle in phServer, dwCount of each.
struct IOPCSyncIO : IUnknown {
    virtual HRESULT Read(OPCDATASOURCE dwSource, DWORD dwCount, OPCHANDLE *phServer,
        OPCITEMSTATE **ppItemValues, HRESULT **ppErrors)
        = 0;
    virtual HRESULT Write(DWORD dwCount, OPCHANDLE *phServer, VARIANT *pItemValues, HRESULT **ppErrors) = 0;

protected:
    ~IOPCSyncIO() = default;
};

// AddItems and ValidateItems take dwCount OPCITEMDEF entries and answer with parallel arrays of
// OPCITEMRESULT and HRESULT in the same order.
struct IOPCItemMgt : IUnknown {
    virtual HRESULT AddItems(
        DWORD dwCount, OPCITEMDEF *pItemArray, OPCITEMRESULT **ppAddResults, HRESULT **ppErrors)
        = 0;
    virtual HRESULT ValidateItems(DWORD dwCount, OPCITEMDEF *pItemArray, BOOL bBlobUpdate,
        OPCITEMRESULT **ppValidationResults, HRESULT **ppErrors)
        = 0;
    virtual HRESULT RemoveItems(DWORD dwCount, OPCHANDLE *phServer, HRESULT **ppErrors) = 0;
    virtual HRESULT SetActiveState(DWORD dwCount, OPCHANDLE *phServer, BOOL bActive, HRESULT **ppErrors) = 0;
    virtual HRESULT SetClientHandles(
        DWORD dwCount, OPCHANDLE *phServer, OPCHANDLE *phClient, HRESULT **ppErrors)
        = 0;
    virtual HRESULT SetDatatypes(
        DWORD dwCount, OPCHANDLE *phServer, VARTYPE *pRequestedDatatypes, HRESULT **ppErrors)
        = 0;
    virtual HRESULT CreateEnumerator(REFIID riid, LPUNKNOWN *ppUnk) = 0;

protected:
    ~IOPCItemMgt() = default;
};

struct IEnumOPCItemAttributes : IUnknown {
    virtual HRESULT Next(ULONG celt, OPCITEMATTRIBUTES **ppItemArray, ULONG *pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOPCItemAttributes **ppEnumItemAttributes) = 0;

protected:
    ~IEnumOPCItemAttributes() = default;
};

// Implemented by the client and called by the server. Each notification carries dwCount entries in
// parallel arrays, so item i is described by phClientItems[i], pvValues[i], pwQualities[i],
// pftTimeStamps[i] and pErrors[i].
struct IOPCDataCallback : IUnknown {
    virtual HRESULT OnDataChange(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMasterquality,
        HRESULT hrMastererror, DWORD dwCount, OPCHANDLE *phClientItems, VARIANT *pvValues, WORD *pwQualities,
        FILETIME *pftTimeStamps, HRESULT *pErrors)
        = 0;
    virtual HRESULT OnReadComplete(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMasterquality,
        HRESULT hrMastererror, DWORD dwCount, OPCHANDLE *phClientItems, VARIANT *pvValues, WORD *pwQualities,
        FILETIME *pftTimeStamps, HRESULT *pErrors)
        = 0;
    virtual HRESULT OnWriteComplete(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMastererr, DWORD dwCount,
        OPCHANDLE *pClienthandles, HRESULT *pErrors)
        = 0;
    virtual HRESULT OnCancelComplete(DWORD dwTransid, OPCHANDLE hGroup) = 0;

protected:
    ~IOPCDataCallback() = default;
};

// Each call's dwTransactionID comes back in the matching IOPCDataCallback notification, and
// pdwCancelID is the value Cancel2 takes.
struct IOPCAsyncIO2 : IUnknown {
    virtual HRESULT Read(
        DWORD dwCount, OPCHANDLE *phServer, DWORD dwTransactionID, DWORD *pdwCancelID, HRESULT **ppErrors)
        = 0;
    virtual HRESULT Write(DWORD dwCount, OPCHANDLE *phServer, VARIANT *pItemValues, DWORD dwTransactionID,
        DWORD *pdwCancelID, HRESULT **ppErrors)
        = 0;
    virtual HRESULT Refresh2(OPCDATASOURCE dwSource, DWORD dwTransactionID, DWORD *pdwCancelID) = 0;
    virtual HRESULT Cancel2(DWORD dwCancelID) = 0;
    virtual HRESULT SetEnable(BOOL bEnable) = 0;
    virtual HRESULT GetEnable(BOOL *pbEnable) = 0;

protected:
    ~IOPCAsyncIO2() = default;
};

struct IOPCItemProperties : IUnknown {
    virtual HRESULT QueryAvailableProperties(LPWSTR szItemID, DWORD *pdwCount, DWORD **ppPropertyIDs,
        LPWSTR **ppDescriptions, VARTYPE **ppvtDataTypes)
        = 0;
    virtual HRESULT GetItemProperties(
        LPWSTR szItemID, DWORD dwCount, DWORD *pdwPropertyIDs, VARIANT **ppvData, HRESULT **ppErrors)
        = 0;
    virtual HRESULT LookupItemIDs(
        LPWSTR szItemID, DWORD dwCount, DWORD *pdwPropertyIDs, LPWSTR **ppszNewItemIDs, HRESULT **ppErrors)
        = 0;

protected:
    ~IOPCItemProperties() = default;
};

// Implemented by the client; the server calls ShutdownRequest to ask it to disconnect, giving a
// reason.
struct IOPCShutdown : IUnknown {
    virtual HRESULT ShutdownRequest(LPCWSTR szReason) = 0;

protected:
    ~IOPCShutdown() = default;
};

struct IOPCCommon : IUnknown {
    virtual HRESULT SetLocaleID(LCID dwLcid) = 0;
    virtual HRESULT GetLocaleID(LCID *pdwLcid) = 0;
    virtual HRESULT QueryAvailableLocaleIDs(DWORD *pdwCount, LCID **pdwLcid) = 0;
    virtual HRESULT GetErrorString(HRESULT dwError, LPWSTR *ppString) = 0;
    virtual HRESULT SetClientName(LPCWSTR szName) = 0;

protected:
    ~IOPCCommon() = default;
};

// Builds IID_<name> from a Data1 value and the remaining fields shared by all twelve ids below, so
// those ids differ only in Data1.
#define TINTOR_OPC_IID(name, d1)                                                                             \
    constexpr IID IID_##name                                                                                 \
    {                                                                                                        \
        d1, 0x011e, 0x11d0,                                                                                  \
        {                                                                                                    \
            0x96, 0x75, 0x00, 0x20, 0xaf, 0xd8, 0xad, 0xb3                                                   \
        }                                                                                                    \
    }
TINTOR_OPC_IID(IOPCServer, 0x39c13a4d);
TINTOR_OPC_IID(IOPCServerPublicGroups, 0x39c13a4e);
TINTOR_OPC_IID(IOPCBrowseServerAddressSpace, 0x39c13a4f);
TINTOR_OPC_IID(IOPCGroupStateMgt, 0x39c13a50);
TINTOR_OPC_IID(IOPCPublicGroupStateMgt, 0x39c13a51);
TINTOR_OPC_IID(IOPCSyncIO, 0x39c13a52);
TINTOR_OPC_IID(IOPCAsyncIO, 0x39c13a53);
TINTOR_OPC_IID(IOPCItemMgt, 0x39c13a54);
TINTOR_OPC_IID(IEnumOPCItemAttributes, 0x39c13a55);
TINTOR_OPC_IID(IOPCDataCallback, 0x39c13a70);
TINTOR_OPC_IID(IOPCAsyncIO2, 0x39c13a71);
TINTOR_OPC_IID(IOPCItemProperties, 0x39c13a72);
#undef TINTOR_OPC_IID
// IID_IOPCShutdown and IID_IOPCCommon share all their fields except Data1.
constexpr IID IID_IOPCShutdown { 0xF31DFDE1, 0x07B6, 0x11d2,
    { 0xB2, 0xD8, 0x00, 0x60, 0x08, 0x3B, 0xA1, 0xFB } };
constexpr IID IID_IOPCCommon { 0xF31DFDE2, 0x07B6, 0x11d2,
    { 0xB2, 0xD8, 0x00, 0x60, 0x08, 0x3B, 0xA1, 0xFB } };
// Holds the same value as the text of identity::categoryId(), which registerServer writes.
constexpr GUID CATID_OPCDAServer20 { 0x63D5F432, 0xCFE4, 0x11d1,
    { 0xB2, 0xC8, 0x00, 0x60, 0x08, 0x3B, 0xA1, 0xFB } };
