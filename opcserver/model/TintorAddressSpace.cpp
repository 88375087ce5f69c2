/*
 * Builds the leaf tree and maps a leaf id back to a store cell. Branch ids are (plane + 1) × 500,
 * and leaf ids add plane × 500 to 100 × head + patch, so readItem recovers plane, head and patch
 * by division and remainder.
 */
#include "TintorAddressSpace.h"

#include "OpcDa.h"
#include "PatchValueStore.h"
#include "sOPC.h"

#include <array>
#include <string>

namespace
{

struct Branch {
    const char16_t *name;
    const char16_t *leafPrefix;
};
// In plane order of the store.
constexpr std::array<Branch, PatchValueStore::Planes> branches { {
    { u"Ink", u"Ink" },
    { u"Sheet", u"Sheet" },
    { u"Density", u"Dens" },
    { u"Diff", u"Diff" },
    { u"RGB", u"RGB" },
} };

std::u16string decimal(int n)
{
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

} // namespace

void TintorAddressSpace::initAddressSpace(sOPC &server)
{
    // Each plane gets one branch under root 0, with ids 500, 1000, and so on.
    for (std::size_t plane = 0; plane < branches.size(); ++plane)
        server.AddBranch(0, static_cast<int>(plane + 1) * BranchIdStep, branches[plane].name);
    for (int head = 1; head <= PatchValueStore::Heads; ++head)
        for (int patch = 1; patch <= PatchValueStore::Patches; ++patch) {
            const int n = 100 * head + patch;
            for (std::size_t plane = 0; plane < branches.size(); ++plane) {
                const int offset = static_cast<int>(plane) * BranchIdStep;
                // Plane 2 (Density), head 3, patch 7 gives n = 307, leaf id 1307 under branch
                // 1500, named Dens307.
                server.AddLeaf(offset + BranchIdStep, n + offset, OPC_READABLE, VT_R8,
                    branches[plane].leafPrefix + decimal(n));
            }
        }
}

bool TintorAddressSpace::readItem(const sOPCNode &node, VARIANT *value)
{
    const int id = node.id;
    // For id 1307: plane 1307 / 500 = 2, head (1307 % 500) / 100 = 3, patch 1307 % 100 = 7.
    const int plane = id / BranchIdStep;
    const int head = (id % BranchIdStep) / 100;
    const int patch = id % 100;
    // Ids outside the grid fail here and leave the node unchanged. That includes branch ids: 1500
    // gives head 0.
    if (plane < 0 || plane >= PatchValueStore::Planes || head < 1 || head > PatchValueStore::Heads
        || patch < 1 || patch > PatchValueStore::Patches)
        return false;
    value->vt = VT_R8;
    value->dblVal = store_.value(static_cast<StorePlane>(plane), head, patch);
    return true;
}
