#include "ReportDescriptor.h"

#include <gtest/gtest.h>
#include <vector>

using namespace sigtower;

namespace
{

ReportLengths parse(const std::vector<uint8_t> &descriptor)
{
    return parseReportDescriptor(descriptor.data(), descriptor.size());
}

// A vendor-defined device with 8-byte input and output reports and no report ids.
const std::vector<uint8_t> plainTower {
    0x06,
    0x00,
    0xFF, // usage page (vendor)
    0x09,
    0x01, // usage
    0xA1,
    0x01, // collection (application)
    0x15,
    0x00,
    0x26,
    0xFF,
    0x00, // logical 0..255
    0x75,
    0x08, // report size 8
    0x95,
    0x08, // report count 8
    0x09,
    0x01,
    0x81,
    0x02, // input
    0x95,
    0x08, // report count 8
    0x09,
    0x02,
    0x91,
    0x02, // output
    0xC0,
};

TEST(ReportDescriptor, LengthsCountTheReportIdByte)
{
    const ReportLengths lengths = parse(plainTower);
    EXPECT_EQ(lengths.input, 9);
    EXPECT_EQ(lengths.output, 9);
    EXPECT_FALSE(lengths.numbered);
}

TEST(ReportDescriptor, NumberedReportsGiveTheLongest)
{
    const std::vector<uint8_t> descriptor {
        0x06,
        0x00,
        0xFF,
        0x09,
        0x01,
        0xA1,
        0x01,
        0x85,
        0x01,
        0x75,
        0x08,
        0x95,
        0x08,
        0x81,
        0x02, // input id 1: 8 bytes
        0x95,
        0x03,
        0x91,
        0x02, // output id 1: 3 bytes
        0x85,
        0x02,
        0x95,
        0x10,
        0x81,
        0x02, // input id 2: 16 bytes
        0x75,
        0x01,
        0x95,
        0x05,
        0x81,
        0x02, // and 5 bits more
        0xC0,
    };
    const ReportLengths lengths = parse(descriptor);
    EXPECT_EQ(lengths.input, 1 + 17);
    EXPECT_EQ(lengths.output, 1 + 3);
    EXPECT_TRUE(lengths.numbered);
}

TEST(ReportDescriptor, PushPopLongItemsAndFourByteData)
{
    const std::vector<uint8_t> descriptor {
        0x75, 0x08, 0x97, 0x40, 0x00, 0x00, 0x00, // report count 64 in four bytes
        0xA4, // push
        0x75, 0x10, 0x95, 0x02, 0x91, 0x02, // output: 4 bytes
        0xB4, // pop: size 8, count 64
        0xFE, 0x02, 0x10, 0xAA, 0xBB, // a long item, skipped
        0x81, 0x02, // input: 64 bytes
    };
    const ReportLengths lengths = parse(descriptor);
    EXPECT_EQ(lengths.input, 65);
    EXPECT_EQ(lengths.output, 5);
}

TEST(ReportDescriptor, DamagedOrMissingDescriptors)
{
    EXPECT_EQ(parseReportDescriptor(nullptr, 10).input, 0);
    EXPECT_EQ(parse({}).output, 0);
    // Cut inside the output item's data: what came before still counts.
    std::vector<uint8_t> cut(plainTower.begin(), plainTower.begin() + 24);
    cut.push_back(0x92); // output item promising two data bytes, only one follows
    cut.push_back(0x02);
    const ReportLengths lengths = parse(cut);
    EXPECT_EQ(lengths.input, 9);
    EXPECT_EQ(lengths.output, 0);
    EXPECT_EQ(parse({ 0xFE }).input, 0);
    EXPECT_EQ(parse({ 0xFE, 0xFF, 0x00 }).input, 0);
}

} // namespace
