#pragma once

namespace sigtower
{

// Copies a hex text file to a raw target in 512-byte blocks. Each line holds byte values as two
// hex digits and a separator; every two values are stored swapped (second, then first). A first
// line that does not start with a hex digit is a header and skipped; the copy ends at the first
// later line that does not start with one, or after `maximumPairs` pairs when that is positive.
// A partly filled last block is written padded with zeros. The target must exist (a file or a
// device) and is written through. 1 on success; 0 when a file cannot be opened, a block cannot
// be written, or the source is not hex text: it gives no value, cannot be read, or a line to be
// copied holds a byte that is not text (the copy stops before that line, and a partly filled
// block is not written).
int copyHexFile(const char *source, const char *target, int maximumPairs);

} // namespace sigtower
