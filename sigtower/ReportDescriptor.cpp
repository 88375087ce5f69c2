/*
 * Walks the items of a HID report descriptor to size the input and output reports. Global items
 * keep the report size, count and id, with push and pop. Each Input or Output main item adds size
 * times count bits to its (direction, id) total, and the largest total per direction becomes that
 * direction's length in bytes.
 */
#include "ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace sigtower
{

namespace
{

struct GlobalState {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

enum class Direction { Input, Output };

} // namespace

ReportLengths parseReportDescriptor(const uint8_t *descriptor, size_t size)
{
    GlobalState state;
    std::vector<GlobalState> stack;
    // Bits per (direction, report id).
    std::map<std::pair<Direction, uint32_t>, uint64_t> bits;
    ReportLengths lengths;

    size_t at = 0;
    while (descriptor && at < size) {
        const uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) { // long item: size, tag, data
            if (at + 1 >= size)
                break;
            // For a long item, the second byte is the data length, and the prefix, size and tag
            // bytes add three more.
            at += 3 + descriptor[at + 1];
            continue;
        }
        const size_t dataSize = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        // A truncated item ends the walk; lengths found so far still count.
        if (at + 1 + dataSize > size)
            break;
        uint32_t value = 0;
        for (size_t k = 0; k < dataSize; ++k)
            value |= uint32_t(descriptor[at + 1 + k]) << (8 * k);
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        if (type == 1) { // global
            switch (tag) {
            case 7:
                state.reportSize = value;
                break;
            case 8:
                state.reportId = value;
                // Any report id at all marks the reports as numbered.
                lengths.numbered = true;
                break;
            case 9:
                state.reportCount = value;
                break;
            case 10:
                stack.push_back(state);
                break;
            case 11:
                // A pop with nothing pushed is ignored.
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == 0 && (tag == 8 || tag == 9)) { // main: input, output
            const Direction direction = tag == 8 ? Direction::Input : Direction::Output;
            bits[{ direction, state.reportId }] += uint64_t(state.reportSize) * state.reportCount;
        }
        at += 1 + dataSize;
    }

    for (const auto &[key, count] : bits) {
        // Rounds up to whole bytes and adds one byte for the report id: size 8 times count 64
        // gives 512 bits and 65 bytes. The result is capped at 1 MiB.
        const uint64_t bytes = (count + 7) / 8 + 1;
        const int length = static_cast<int>(std::min<uint64_t>(bytes, 1u << 20));
        int &target = key.first == Direction::Input ? lengths.input : lengths.output;
        target = std::max(target, length);
    }
    return lengths;
}

} // namespace sigtower
