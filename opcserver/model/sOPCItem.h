#pragma once

#include "OpcDa.h"
#include "sOPCNode.h"

#include <cstdint>
#include <string>

// One item of a group: a reference to an address-space node with the client's
// settings. Guarded by its group's lock.
class sOPCItem
{
public:
    sOPCItem(sOPCNode &node, OPCHANDLE serverHandle)
        : node_(node)
        , serverHandle_(serverHandle)
    {
        node_.itemCount.fetch_add(1, std::memory_order_relaxed);
    }
    ~sOPCItem() { node_.itemCount.fetch_sub(1, std::memory_order_relaxed); }
    sOPCItem(const sOPCItem &) = delete;
    sOPCItem &operator=(const sOPCItem &) = delete;

    sOPCNode &node() const { return node_; }
    OPCHANDLE serverHandle() const { return serverHandle_; }

    std::u16string accessPath;
    OPCHANDLE clientHandle = 0;
    bool active = true;
    VARTYPE requestedType = VT_EMPTY;
    WORD quality = OPC_QUALITY_OUT_OF_SERVICE;
    // Node timestamp of the last value sent by a subscription.
    std::uint64_t lastSentTimestamp = 0;
    // Scratch mark of a subscription or refresh (0, 1, 2).
    int mark = 0;

private:
    sOPCNode &node_;
    const OPCHANDLE serverHandle_;
};
