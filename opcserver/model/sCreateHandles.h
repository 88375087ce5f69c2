#pragma once

#include "ComLayer.h"

#include <atomic>

// Server handles of groups and items, unique within the process. 0 and 1 are
// never issued, so a client that guesses 1 always hits an invalid handle.
class sCreateHandles
{
public:
    DWORD next()
    {
        for (;;) {
            const DWORD handle = next_.fetch_add(1, std::memory_order_relaxed);
            if (handle > 1)
                return handle;
        }
    }

private:
    std::atomic<DWORD> next_ { 2 };
};
