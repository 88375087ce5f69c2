/*
 * Tests the password scrambler with a fixed valid key: a known output with zero draws, different
 * but reversible outputs from the system random source, padding at the top of its range, the
 * invalid mark for a lost key character, and results for bad keys and odd input.
 */
#include "PasswordScrambler.h"

#include "RandomSource.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tintor;

namespace
{

// Sixteen distinct characters; the bad keys below are one short, repeat a character, or end in
// '-'.
const QByteArray key("0123456789abcdef");

// Replays a fixed list of draws (reduced into range), then zeros.
class ScriptedRandom final : public RandomSource
{
public:
    explicit ScriptedRandom(std::vector<int> draws = {})
        : draws_(std::move(draws))
    {
    }
    int next(int n) override
    {
        if (n <= 0)
            return 0;
        // Past the end of the list every draw is zero, which keeps the padding at its minimum.
        const int value = at_ < draws_.size() ? draws_[at_++] : 0;
        return value % n;
    }

private:
    std::vector<int> draws_;
    std::size_t at_ = 0;
};

} // namespace

TEST(PasswordScrambler, KnownVectorWithoutRandomPadding)
{
    // 'A' = 0x41: low nibble 1 from the key, rotate right, high nibble 4 from "f0123456789abcde".
    ScriptedRandom random;
    const PasswordScrambler scrambler(key);
    EXPECT_EQ(scrambler.Scramble("A", random), QByteArray("A13"));
    EXPECT_EQ(scrambler.Unscramble("A13"), QByteArray("A"));
}

TEST(PasswordScrambler, SameTextScramblesDifferentlyAndBothUnscramble)
{
    SystemRandomSource random;
    const PasswordScrambler scrambler("Zq6+/Af4Rf2RxW6p");
    for (const QByteArray &text :
        { QByteArray("secret"), QByteArray("Pass word 1!"), QByteArray("\xe4\xf6\xfc") }) {
        const QByteArray first = scrambler.Scramble(text, random);
        const QByteArray second = scrambler.Scramble(text, random);
        // The random padding makes two scrambles of one text differ, non-ASCII bytes included.
        EXPECT_NE(first, second) << text.constData();
        EXPECT_EQ(scrambler.Unscramble(first), text);
        EXPECT_EQ(scrambler.Unscramble(second), text);
        for (char c : first)
            EXPECT_TRUE(PasswordScrambler::alphabet().contains(c));
    }
}

TEST(PasswordScrambler, PaddingStaysWithinBounds)
{
    // Draws at the top of the span: every filler group has minimum + span - 1 characters, the
    // first one more.
    ScriptedRandom random(std::vector<int>(200, 999));
    const PasswordScrambler scrambler(key);
    const QByteArray scrambled = scrambler.Scramble("ab", random, 2, 4);
    // First group 2 + 1 + 1, then per key character 2 + 1: 4 + 4 * (1 + 3).
    EXPECT_EQ(scrambled.size(), 20);
    // The fillers are dropped whatever their length, so the text comes back.
    EXPECT_EQ(scrambler.Unscramble(scrambled), QByteArray("ab"));
}

TEST(PasswordScrambler, OneKeyCharacterRemovedGivesInvalidMark)
{
    SystemRandomSource random;
    const PasswordScrambler scrambler(key);
    const QByteArray scrambled = scrambler.Scramble("admin1", random);
    int keyCharacters = 0;
    // Fillers are never key characters, so skipping them leaves exactly the characters that carry
    // the text.
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        if (!key.contains(scrambled[i]))
            continue;
        ++keyCharacters;
        QByteArray damaged = scrambled;
        damaged.remove(i, 1);
        // With one nibble character gone the text no longer decodes, and the result is a single
        // 0x01 byte.
        EXPECT_EQ(scrambler.Unscramble(damaged), QByteArray(1, '\x01')) << "removed at " << i;
    }
    // Six bytes, two nibbles each, give twelve key characters.
    EXPECT_EQ(keyCharacters, 12);
}

TEST(PasswordScrambler, InvalidKeysAndInputs)
{
    ScriptedRandom random;
    for (const QByteArray &bad :
        { QByteArray("0123456789abcde"), QByteArray("0123456789abcdee"), QByteArray("0123456789abcde-") }) {
        const PasswordScrambler scrambler(bad);
        EXPECT_FALSE(scrambler.keyIsValid()) << bad.constData();
        EXPECT_TRUE(scrambler.Scramble("x", random).isEmpty());
        EXPECT_EQ(scrambler.Unscramble("A13"), QByteArray(1, '\x01'));
    }
    // With a valid key an empty text still gets its leading filler, empty or keyless input decodes
    // to nothing, and a lone key character gives the invalid mark.
    const PasswordScrambler scrambler(key);
    EXPECT_TRUE(scrambler.Scramble("", random).size() == 1); // only the leading filler
    EXPECT_EQ(scrambler.Unscramble(""), QByteArray());
    EXPECT_EQ(scrambler.Unscramble("ABCxyz"), QByteArray()); // no key characters at all
    EXPECT_EQ(scrambler.Unscramble("1"), QByteArray(1, '\x01'));
}
