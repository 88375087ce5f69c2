#pragma once

#include "ComLayer.h"

class sOPC;
struct sOPCNode;

// What the program installs in the server singleton: its address space and how
// its leaves are read and written.
class OpcProgram
{
public:
    virtual ~OpcProgram() = default;
    // Adds the branches and leaves; may throw, the server then shows a one-leaf space.
    virtual void initAddressSpace(sOPC &server) = 0;
    // Fills value with the leaf's current value; false leaves the node unchanged.
    // Called from group threads and client threads at once.
    virtual bool readItem(const sOPCNode &node, VARIANT *value) = 0;
    // A value written to a writable leaf.
    virtual void writeItem(const sOPCNode &node, const VARIANT &value) = 0;
};
