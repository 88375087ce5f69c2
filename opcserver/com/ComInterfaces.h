/*
 * Declares the COM string, connection and connection-point enumerators and the connection-point
 * interfaces as abstract structs deriving from IUnknown, with their interface identifiers and a
 * holder for one reference. The pure virtual methods are declared in the order of the idl's slots.
 * Each destructor is protected, so objects cannot be deleted through these pointers and their
 * lifetime goes through Release. ComPtr takes over a reference through its explicit constructor,
 * adds one through share, and put clears the held one before handing out its address for
 * out-parameter calls such as Clone or FindConnectionPoint.
 */
#pragma once

// C++ declarations of the COM core interfaces in idl/comcore.idl, slot for slot.

#include "ComLayer.h"

#include <utility>

// Needed because IConnectionPoint names this type before its definition.
struct IConnectionPointContainer;

struct IEnumString : IUnknown {
    virtual HRESULT Next(ULONG celt, LPOLESTR *rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString **ppenum) = 0;

protected:
    ~IEnumString() = default;
};
using LPENUMSTRING = IEnumString *;

// Pairs a sink with the cookie that Advise returned for it; Unadvise takes that cookie.
struct CONNECTDATA {
    IUnknown *pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    virtual HRESULT Next(ULONG cConnections, CONNECTDATA *rgcd, ULONG *pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections **ppEnum) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID *pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **ppCPC) = 0;
    virtual HRESULT Advise(IUnknown *pUnkSink, DWORD *pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections **ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG cConnections, IConnectionPoint **ppCP, ULONG *pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints **ppEnum) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints **ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

constexpr IID IID_IEnumString { 0x00000101, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr IID IID_IEnumConnections { 0xB196B287, 0xBAB4, 0x101A,
    { 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07 } };
constexpr IID IID_IConnectionPoint { 0xB196B286, 0xBAB4, 0x101A,
    { 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07 } };
constexpr IID IID_IEnumConnectionPoints { 0xB196B285, 0xBAB4, 0x101A,
    { 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07 } };
constexpr IID IID_IConnectionPointContainer { 0xB196B284, 0xBAB4, 0x101A,
    { 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07 } };

// Holds one reference and releases it at the end of its scope.
template <typename T> class ComPtr
{
public:
    ComPtr() = default;
    // Takes over the caller's reference without AddRef.
    explicit ComPtr(T *adopted)
        : p_(adopted)
    {
    }
    // Adds a reference so that each copy releases once.
    ComPtr(const ComPtr &other)
        : p_(other.p_)
    {
        if (p_)
            p_->AddRef();
    }
    ComPtr(ComPtr &&other) noexcept
        : p_(other.p_)
    {
        other.p_ = nullptr;
    }
    // Takes its argument by value, so copy and move assignment both end in a swap, and the old
    // pointer is released when the argument goes out of scope; self-assignment is harmless.
    ComPtr &operator=(ComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr()
    {
        if (p_)
            p_->Release();
    }
    // For a borrowed pointer: adds the reference that the destructor will later release.
    static ComPtr share(T *p)
    {
        if (p)
            p->AddRef();
        return ComPtr(p);
    }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Releases the current reference first, so a call that writes a new pointer into p_ does not
    // leak the old one.
    T **put()
    {
        reset();
        return &p_;
    }
    void reset()
    {
        if (p_) {
            // p_ is cleared before Release, so the holder no longer points at the object while
            // Release runs.
            T *old = p_;
            p_ = nullptr;
            old->Release();
        }
    }
    // Hands the reference to the caller without Release; the caller must release it.
    T *detach()
    {
        T *p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T *p_ = nullptr;
};
