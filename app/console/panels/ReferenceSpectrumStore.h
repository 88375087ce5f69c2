#pragma once

namespace tintor
{

// Where the reference set-up keeps a field's reference colour and spectrum: the evaluation of
// the readings owns the cell colour and current spectrum of every field and compares the next
// readings with what is stored here.
class ReferenceSpectrumStore
{
public:
    virtual ~ReferenceSpectrumStore() = default;
    // The field's cell colour and current spectrum become its reference colour and spectrum.
    virtual void StoreReferenceSpectrum(int field, int head) = 0;
};

} // namespace tintor
