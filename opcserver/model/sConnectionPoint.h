/*
 * A single-sink connection point embedded in its container. Reference counting goes to the
 * container. Advise stores one queried sink under a mutex with a fresh cookie, and Unadvise,
 * dropSink and the destructor clear it. Callers take their own reference through sink() before
 * calling back.
 */
#pragma once

#include "ComInterfaces.h"

#include <mutex>

// A connection point with room for one sink of interface Sink, living inside
// its container: it shares the container's reference count.
template <typename Sink> class sConnectionPoint final : public IConnectionPoint
{
public:
    sConnectionPoint(IConnectionPointContainer &container, const IID &sinkIid)
        : container_(container)
        , sinkIid_(sinkIid)
    {
    }
    // Destroying the point releases any sink still advised.
    ~sConnectionPoint() { dropSink(); }
    sConnectionPoint(const sConnectionPoint &) = delete;
    sConnectionPoint &operator=(const sConnectionPoint &) = delete;

    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
            *object = static_cast<IConnectionPoint *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The point has no count of its own, because it lives exactly as long as its container.
    ULONG AddRef() override { return container_.AddRef(); }
    ULONG Release() override { return container_.Release(); }

    HRESULT GetConnectionInterface(IID *iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = sinkIid_;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) override
    {
        if (!container)
            return E_POINTER;
        // The caller receives a counted reference, as a COM out pointer requires.
        container_.AddRef();
        *container = &container_;
        return S_OK;
    }
    HRESULT Advise(IUnknown *sinkObject, DWORD *cookie) override
    {
        // The cookie is zeroed before the sink is checked, so every failing path leaves it 0.
        if (!cookie)
            return E_POINTER;
        *cookie = 0;
        if (!sinkObject)
            return E_POINTER;
        void *queried = nullptr;
        // The query yields a counted reference that sink_ then holds. A sink lacking the interface
        // is refused.
        if (FAILED(sinkObject->QueryInterface(sinkIid_, &queried)) || !queried)
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard guard(lock_);
        // A second Advise while a sink is held releases the reference just taken and fails with
        // the advise limit.
        if (sink_) {
            static_cast<Sink *>(queried)->Release();
            return CONNECT_E_ADVISELIMIT;
        }
        sink_ = ComPtr<Sink>(static_cast<Sink *>(queried));
        // Cookies start at 1 and rise, so a stale cookie from an earlier Advise is rejected by
        // Unadvise.
        cookie_ = ++lastCookie_;
        *cookie = cookie_;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        // The sink is moved into a local outside the locked scope, so its final Release runs after
        // lock_ is unlocked.
        ComPtr<Sink> released;
        {
            std::lock_guard guard(lock_);
            if (!sink_ || cookie != cookie_)
                return CONNECT_E_NOCONNECTION;
            released = std::move(sink_);
            sink_ = ComPtr<Sink>();
            cookie_ = 0;
        }
        return S_OK;
    }
    // The out pointer is still nulled, so the caller never reads garbage.
    HRESULT EnumConnections(IEnumConnections **enumerator) override
    {
        if (enumerator)
            *enumerator = nullptr;
        return E_NOTIMPL;
    }

    // The advised sink (a new reference) or null.
    ComPtr<Sink> sink() const
    {
        std::lock_guard guard(lock_);
        return sink_;
    }
    bool connected() const
    {
        std::lock_guard guard(lock_);
        return static_cast<bool>(sink_);
    }
    // Lets go of the sink only if it is still the given one (a client may have advised anew).
    void dropSink(Sink *expected = nullptr)
    {
        // released is declared before guard, so it is destroyed after the unlock and the sink's
        // Release runs outside lock_.
        ComPtr<Sink> released;
        std::lock_guard guard(lock_);
        if (!sink_ || (expected && sink_.get() != expected))
            return;
        released = std::move(sink_);
        sink_ = ComPtr<Sink>();
        cookie_ = 0;
    }

private:
    IConnectionPointContainer &container_;
    const IID sinkIid_;
    mutable std::mutex lock_;
    ComPtr<Sink> sink_;
    DWORD cookie_ = 0;
    DWORD lastCookie_ = 0;
};
