#pragma once

#include "ComLayer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

enum class OpcNodeKind : int { Branch = 0, Leaf = 1, Property = 2 };

// One branch, leaf or property of the address space. The structure is fixed
// once the address space is built; the value part changes on every read and is
// guarded by the node's own lock.
struct sOPCNode {
    OpcNodeKind kind = OpcNodeKind::Leaf;
    int id = 0;
    int parentId = 0; // 0: the root
    std::u16string name;
    std::u16string itemId;
    std::vector<std::u16string> accessPaths;
    VARTYPE canonicalType = VT_EMPTY;
    DWORD accessRights = 0; // bit 0 readable, bit 1 writable
    DWORD euType = 0;
    // Property nodes only.
    DWORD propertyId = 0;
    std::u16string propertyDescription;
    VARTYPE propertyType = VT_EMPTY;
    // Children in the order they were added (branches and leaves, then properties).
    std::vector<sOPCNode *> children;

    std::mutex valueLock;
    VARIANT value {}; // guarded by valueLock
    WORD quality = 0x1C; // guarded by valueLock; bad, out of service until read
    std::uint64_t timestamp = 0; // guarded by valueLock; file time of the last read
    bool readBefore = false; // guarded by valueLock

    std::atomic<int> itemCount { 0 };

    sOPCNode() { VariantInit(&value); }
    ~sOPCNode() { VariantClear(&value); }
    sOPCNode(const sOPCNode &) = delete;
    sOPCNode &operator=(const sOPCNode &) = delete;
};
