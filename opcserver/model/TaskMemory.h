#pragma once

#include "ComLayer.h"

#include <cstring>
#include <limits>
#include <new>

// A zeroed array in task memory for an [out] argument; null when out of memory.
template <typename T> T *taskArray(std::size_t count)
{
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        return nullptr;
    void *block = CoTaskMemAlloc(count * sizeof(T));
    if (block)
        std::memset(block, 0, count * sizeof(T));
    return static_cast<T *>(block);
}

// Frees the [out] arrays of a call that fails after allocating them.
template <typename T> void freeTaskArray(T *&array)
{
    CoTaskMemFree(array);
    array = nullptr;
}

// A call's [out] array and its [out] per-item errors beside it, both or neither: when either
// cannot be had, both are freed and null.
template <typename T> bool taskArrays(std::size_t count, T *&items, HRESULT *&errors)
{
    items = taskArray<T>(count);
    errors = taskArray<HRESULT>(count);
    if (items && errors)
        return true;
    freeTaskArray(items);
    freeTaskArray(errors);
    return false;
}

// Runs an interface method's body so that no exception crosses the interface.
template <typename Body> HRESULT guarded(Body body)
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
