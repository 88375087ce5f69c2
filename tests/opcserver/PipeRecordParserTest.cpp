/*
 * Checks the fixed-width pipe record parser, the trimming of raw pipe messages and the reply rules
 * of PipeConversation. A record is 36 characters cut into seven right-aligned fields of widths 2,
 * 1, 2, 3, 4, 16 and 8, as the examples here pin down. Each malformed shape listed must fail with
 * a non-empty reason. One PipeConversation is driven message by message, so each expectation
 * depends on the replies before it.
 */
#include "PipeRecordParser.h"

#include "PipeConversation.h"

#include <gtest/gtest.h>

using namespace opcserver;

namespace
{

TEST(PipeRecordParser, ReadsTheSevenFields)
{
    // Cut by the widths 2,1,2,3,4,16,8: "3 ", "2", " 7", "145", " -12", twelve blanks then "1234",
    // and "   65280"; leading blanks only pad a field.
    const auto record = ParsePipeRecord("3 2 7145 -12            1234   65280");
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (PipeRecord { 3, 2, 7, 145, -12, 1234, 65280 }));
    // Fields may touch with no blank between them: "12", "1" and "64" give 12, 1 and 64.
    const auto second = ParsePipeRecord("12164  0   0               0       0");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (PipeRecord { 12, 1, 64, 0, 0, 0, 0 }));
    // Every field is filled to its width; the sixth holds a sign and fifteen digits, so sheet
    // needs a 64-bit value.
    const auto widest = ParsePipeRecord("99464299-999-99999999999999916777215");
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->sheet, -999999999999999LL);
    // A leading plus is accepted in each field; the last eight characters "+1234567" are the
    // colour.
    EXPECT_EQ(ParsePipeRecord("+11+1+99+999            +123+1234567")->colour, 1234567);
}

struct BadRecord {
    const char *name;
    QByteArray text;
};

void PrintTo(const BadRecord &record, std::ostream *os)
{
    *os << record.name;
}

class MalformedRecords : public ::testing::TestWithParam<BadRecord>
{
};

TEST_P(MalformedRecords, AreRejectedWithAReason)
{
    // The reason is an out-parameter that must be filled whenever parsing fails.
    QString reason;
    EXPECT_FALSE(ParsePipeRecord(GetParam().text, &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// Each case breaks one rule: a length other than 36, a non-digit, a blank field or a blank inside
// one, a sign after the digits, doubled or alone, a NUL or a byte above 127, hex digits or a
// decimal point.
INSTANTIATE_TEST_SUITE_P(Shapes, MalformedRecords,
    ::testing::Values(BadRecord { "empty", "" },
        BadRecord { "thirtyFive", "3 2 7145 -12           1234   65280" },
        BadRecord { "thirtySeven", "3 2 7145-1000            1234   65280" },
        BadRecord { "keepAlive", "REFERESH" },
        BadRecord { "letterInPatch", "3 2 x145 -12            1234   65280" },
        BadRecord { "blankField", "3   7145 -12            1234   65280" },
        BadRecord { "signAfterDigits", "3 2 7145 12-            1234   65280" },
        BadRecord { "doubleSign", "3 2 7145 --2            1234   65280" },
        BadRecord { "loneSign", "3 2 7145   -            1234   65280" },
        BadRecord { "blankInsideField", "3 2 7145 -12          12 34   65280" },
        BadRecord { "nulByte", QByteArray("3 2 7145 -12            1234   6") + QByteArray(1, '\0') + "280" },
        BadRecord { "highByte",
            "3 2 7145 -12            1234   6\xe9"
            "280" },
        BadRecord { "hexDigits", "3 2 7145 -12          0x1234   65280" },
        BadRecord { "decimalPoint", "3 2 71.5 -12            1234   65280" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PipeMessageText, KeepsThirtyNineCharactersWithoutOuterBlanks)
{
    EXPECT_EQ(pipeMessageText("  CLEAR  "), QByteArray("CLEAR"));
    EXPECT_EQ(pipeMessageText("     "), QByteArray());
    // A 64 KiB message keeps only its first 39 characters.
    EXPECT_EQ(pipeMessageText(QByteArray(64 * 1024, 'A')), QByteArray(39, 'A'));
    EXPECT_EQ(pipeMessageText("3 2 7145 -12            1234   65280"),
        QByteArray("3 2 7145 -12            1234   65280"));
    // outer blanks around a record do not count towards its length
    EXPECT_EQ(pipeMessageText(" 3 2 7145 -12            1234   65280  ").size(), 36);
}

TEST(PipeConversation, RepliesByTheRules)
{
    PipeConversation conversation;
    // An empty message is dropped rather than answered.
    EXPECT_EQ(conversation.answer("").action, PipeConversation::Action::Drop);
    const auto firstClear = conversation.answer("CLEAR");
    EXPECT_EQ(firstClear.action, PipeConversation::Action::Clear);
    EXPECT_TRUE(firstClear.reply.isEmpty()); // no message before: no reply
    EXPECT_EQ(conversation.answer("3 2 7145 -12            1234   65280").reply, QByteArray("OK"));
    // CLEAR repeats the reply given to the message before it: OK after the record here, Error
    // after REFERESH two lines on.
    EXPECT_EQ(conversation.answer("CLEAR").reply, QByteArray("OK"));
    EXPECT_EQ(conversation.answer("REFERESH").reply, QByteArray("Error"));
    EXPECT_EQ(conversation.answer("CLEAR").reply, QByteArray("Error"));
    EXPECT_EQ(conversation.answer("").reply, QByteArray());
    EXPECT_EQ(conversation.lastReply(), QByteArray("Error"));
    // A rejected message does not discard the last good record; its sheet is still 1234.
    ASSERT_TRUE(conversation.lastRecord());
    EXPECT_EQ(conversation.lastRecord()->sheet, 1234);
    // A zero in the second field still makes a valid record.
    const auto headZero = conversation.answer("3 0 7145 -12            1234   65280");
    EXPECT_EQ(headZero.action, PipeConversation::Action::Record);
    EXPECT_EQ(headZero.reply, QByteArray("OK"));
}

} // namespace
