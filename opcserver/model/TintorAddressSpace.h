#pragma once

#include "OpcProgram.h"

class PatchValueStore;

// The address space of TintorOPCServer: five branches (Ink, Sheet, Density,
// Diff, RGB) of 256 read-only VT_R8 leaves each, read from the patch value
// store. Leaf n of a plane is 100 x head + patch (101..464).
class TintorAddressSpace final : public OpcProgram
{
public:
    explicit TintorAddressSpace(const PatchValueStore &store)
        : store_(store)
    {
    }

    void initAddressSpace(sOPC &server) override;
    bool readItem(const sOPCNode &node, VARIANT *value) override;
    // Every leaf is read-only; a write that reaches here is discarded.
    void writeItem(const sOPCNode &, const VARIANT &) override { }

    static constexpr int BranchIdStep = 500;

private:
    const PatchValueStore &store_;
};
