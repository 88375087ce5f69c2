#pragma once

#include "ComInterfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The code Next returns when asked for nothing or when nothing is left: a
// success value other than S_OK and S_FALSE, which clients loop on "== S_OK" expect.
constexpr HRESULT EnumNothingLeft = 1781;

// Whether Next may go on without a place for the fetched count: a caller asking for exactly one
// element need not give one.
constexpr bool fetchedCountOptional(ULONG celt)
{
    return celt == 1;
}

// IEnumString over a fixed list of names.
class sOPCStringEnumerator final : public IEnumString
{
public:
    // Returns a new enumerator with one reference, or null when out of memory.
    static sOPCStringEnumerator *create(std::vector<std::u16string> names);

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Next(ULONG celt, LPOLESTR *rgelt, ULONG *pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumString **ppenum) override;

private:
    explicit sOPCStringEnumerator(std::shared_ptr<const std::vector<std::u16string>> names);
    ~sOPCStringEnumerator() = default;

    std::atomic<ULONG> references_ { 1 };
    std::shared_ptr<const std::vector<std::u16string>> names_;
    std::mutex lock_;
    std::size_t position_ = 0;
};
