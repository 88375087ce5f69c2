#pragma once

#include "OpcDa.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The attributes of one item as the enumerator hands them out.
struct OpcItemSnapshot {
    std::u16string accessPath;
    std::u16string itemId;
    bool active = false;
    OPCHANDLE clientHandle = 0;
    OPCHANDLE serverHandle = 0;
    DWORD accessRights = 0;
    VARTYPE requestedType = VT_EMPTY;
    VARTYPE canonicalType = VT_EMPTY;
    DWORD euType = 0;
};

// IEnumOPCItemAttributes over a snapshot of a group's items, with the return
// rules of the string enumerator.
class sOPCItemEnumerator final : public IEnumOPCItemAttributes
{
public:
    static sOPCItemEnumerator *create(std::vector<OpcItemSnapshot> items);

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Next(ULONG celt, OPCITEMATTRIBUTES **ppItemArray, ULONG *pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumOPCItemAttributes **ppEnumItemAttributes) override;

private:
    explicit sOPCItemEnumerator(std::shared_ptr<const std::vector<OpcItemSnapshot>> items);
    ~sOPCItemEnumerator() = default;

    std::atomic<ULONG> references_ { 1 };
    std::shared_ptr<const std::vector<OpcItemSnapshot>> items_;
    std::mutex lock_;
    std::size_t position_ = 0;
};
