#pragma once

#include "OpcDa.h"

#include <vector>

// One asynchronous operation waiting in a group's queue for the next tick.
struct sOPCAsyncIO2 {
    enum class Kind : int { Read = 0, Write = 1, Refresh = 2, Subscription = 3 };

    sOPCAsyncIO2() = default;
    ~sOPCAsyncIO2()
    {
        for (VARIANT &value : values)
            VariantClear(&value);
    }
    sOPCAsyncIO2(const sOPCAsyncIO2 &) = delete;
    sOPCAsyncIO2 &operator=(const sOPCAsyncIO2 &) = delete;

    Kind kind = Kind::Read;
    DWORD transactionId = 0;
    DWORD cancelId = 0;
    OPCDATASOURCE source = OPC_DS_DEVICE;
    bool cancelled = false;
    std::vector<OPCHANDLE> handles;
    std::vector<VARIANT> values; // writes: copies of the client's values
};
