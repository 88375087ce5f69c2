/*
 * Enumerates an immutable, shared list of item snapshots through IEnumOPCItemAttributes. create
 * wraps the list in a shared_ptr to const, and Clone hands that same list to a new enumerator, so
 * nothing is copied. Each enumerator keeps its own cursor, position_, under lock_. Next copies the
 * attributes into task-allocated arrays that the caller frees, while Skip and Reset only move the
 * cursor. The reference count starts at one, and the object deletes itself when the count reaches
 * zero.
 */
#include "sOPCItemEnumerator.h"

#include "TaskMemory.h"
#include "sOPCStringEnumerator.h"

sOPCItemEnumerator *sOPCItemEnumerator::create(std::vector<OpcItemSnapshot> items)
{
    try {
        // Any exception from make_shared or new becomes a null return, so no exception leaves this
        // function.
        return new sOPCItemEnumerator(std::make_shared<const std::vector<OpcItemSnapshot>>(std::move(items)));
    } catch (...) {
        return nullptr;
    }
}

sOPCItemEnumerator::sOPCItemEnumerator(std::shared_ptr<const std::vector<OpcItemSnapshot>> items)
    : items_(std::move(items))
{
}

HRESULT sOPCItemEnumerator::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumOPCItemAttributes) {
        *object = static_cast<IEnumOPCItemAttributes *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG sOPCItemEnumerator::AddRef()
{
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG sOPCItemEnumerator::Release()
{
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

HRESULT sOPCItemEnumerator::Next(ULONG celt, OPCITEMATTRIBUTES **ppItemArray, ULONG *pceltFetched)
{
    std::lock_guard guard(lock_);
    if (ppItemArray)
        *ppItemArray = nullptr;
    // A zero count, a count above 0x7FFFFFFF (negative as LONG) and an exhausted cursor all report
    // nothing fetched, before any argument is checked.
    if (static_cast<LONG>(celt) <= 0 || position_ >= items_->size()) {
        if (pceltFetched)
            *pceltFetched = 0;
        return EnumNothingLeft;
    }
    if ((!pceltFetched && !fetchedCountOptional(celt)) || !ppItemArray)
        return E_INVALIDARG;
    if (pceltFetched)
        *pceltFetched = 0;
    // Example: with 10 items, position 8 and celt 5, count is 2, the cursor ends at 10 and the
    // result is S_FALSE.
    const std::size_t count = std::min<std::size_t>(celt, items_->size() - position_);
    auto *array = taskArray<OPCITEMATTRIBUTES>(count);
    if (!array)
        return E_OUTOFMEMORY;
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        const OpcItemSnapshot &item = (*items_)[position_ + i];
        OPCITEMATTRIBUTES &out = array[i];
        out.szAccessPath = taskWideString(item.accessPath);
        out.szItemID = taskWideString(item.itemId);
        // ok stays false after the first failed string, but the loop still sets every entry, so
        // the cleanup below frees only null or allocated pointers.
        ok = ok && out.szAccessPath && out.szItemID;
        out.bActive = item.active ? TRUE : FALSE;
        out.hClient = item.clientHandle;
        out.hServer = item.serverHandle;
        out.dwAccessRights = item.accessRights;
        out.dwBlobSize = 0;
        out.pBlob = nullptr;
        out.vtRequestedDataType = item.requestedType;
        out.vtCanonicalDataType = item.canonicalType;
        out.dwEUType = static_cast<OPCEUTYPE>(item.euType);
        VariantInit(&out.vEUInfo);
    }
    if (!ok) {
        for (std::size_t i = 0; i < count; ++i) {
            CoTaskMemFree(array[i].szAccessPath);
            CoTaskMemFree(array[i].szItemID);
        }
        CoTaskMemFree(array);
        return E_OUTOFMEMORY;
    }
    // The cursor moves only after every entry succeeded, so an out-of-memory return leaves it
    // unchanged.
    position_ += count;
    *ppItemArray = array;
    if (pceltFetched)
        *pceltFetched = static_cast<ULONG>(count);
    return count == celt ? S_OK : S_FALSE;
}

HRESULT sOPCItemEnumerator::Skip(ULONG celt)
{
    std::lock_guard guard(lock_);
    // A skip past the end clamps the cursor to the end and returns S_FALSE.
    if (position_ + celt > items_->size()) {
        position_ = items_->size();
        return S_FALSE;
    }
    position_ += celt;
    return S_OK;
}

HRESULT sOPCItemEnumerator::Reset()
{
    std::lock_guard guard(lock_);
    position_ = 0;
    return S_OK;
}

HRESULT sOPCItemEnumerator::Clone(IEnumOPCItemAttributes **ppEnumItemAttributes)
{
    if (!ppEnumItemAttributes)
        return E_INVALIDARG;
    *ppEnumItemAttributes = nullptr;
    try {
        *ppEnumItemAttributes = new sOPCItemEnumerator(items_);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}
