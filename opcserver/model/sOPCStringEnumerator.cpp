/*
 * Serves a fixed list of UTF-16 names through IEnumString. The list sits behind a shared_ptr to
 * const, so clones share it without copying. Next copies names from the current position into
 * task-memory strings that the caller frees. Skip and Reset move that position, which lock_
 * guards. The atomic reference count deletes the object when it reaches zero.
 */
#include "sOPCStringEnumerator.h"

#include <new>

sOPCStringEnumerator *sOPCStringEnumerator::create(std::vector<std::u16string> names)
{
    try {
        // Any exception, such as bad_alloc from make_shared or new, becomes a null result.
        return new sOPCStringEnumerator(
            std::make_shared<const std::vector<std::u16string>>(std::move(names)));
    } catch (...) {
        return nullptr;
    }
}

sOPCStringEnumerator::sOPCStringEnumerator(std::shared_ptr<const std::vector<std::u16string>> names)
    : names_(std::move(names))
{
}

HRESULT sOPCStringEnumerator::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumString) {
        *object = static_cast<IEnumString *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG sOPCStringEnumerator::AddRef()
{
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG sOPCStringEnumerator::Release()
{
    // acq_rel makes every earlier write from any thread visible to the thread that runs delete.
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

HRESULT sOPCStringEnumerator::Next(ULONG celt, LPOLESTR *rgelt, ULONG *pceltFetched)
{
    std::lock_guard guard(lock_);
    // Casting to LONG treats 0, and counts of 0x80000000 and above, as asking for nothing.
    if (static_cast<LONG>(celt) <= 0 || position_ >= names_->size()) {
        if (pceltFetched)
            *pceltFetched = 0;
        return EnumNothingLeft;
    }
    if ((!pceltFetched && !fetchedCountOptional(celt)) || !rgelt)
        return E_INVALIDARG;
    ULONG fetched = 0;
    while (fetched < celt && position_ < names_->size()) {
        LPWSTR copy = taskWideString((*names_)[position_]);
        // A failed copy frees the strings already handed out and rewinds position_ by that many,
        // so the call leaves no trace.
        if (!copy) {
            for (ULONG i = 0; i < fetched; ++i) {
                CoTaskMemFree(rgelt[i]);
                rgelt[i] = nullptr;
            }
            position_ -= fetched;
            if (pceltFetched)
                *pceltFetched = 0;
            return E_OUTOFMEMORY;
        }
        rgelt[fetched++] = copy;
        ++position_;
    }
    if (pceltFetched)
        *pceltFetched = fetched;
    // Fewer than celt names were left, for example 3 asked with 2 remaining.
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT sOPCStringEnumerator::Skip(ULONG celt)
{
    std::lock_guard guard(lock_);
    if (position_ + celt > names_->size()) {
        position_ = names_->size();
        return S_FALSE;
    }
    position_ += celt;
    return S_OK;
}

HRESULT sOPCStringEnumerator::Reset()
{
    std::lock_guard guard(lock_);
    position_ = 0;
    return S_OK;
}

HRESULT sOPCStringEnumerator::Clone(IEnumString **ppenum)
{
    if (!ppenum)
        return E_INVALIDARG;
    *ppenum = nullptr;
    // The clone shares names_ and has its own position, starting at 0.
    try {
        *ppenum = new sOPCStringEnumerator(names_);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}
