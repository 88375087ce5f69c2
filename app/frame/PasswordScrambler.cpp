/*
 * Encodes each byte as two characters of a rotating key, with random groups of non-key filler
 * characters around them, and decodes by dropping the fillers. Scramble and Unscramble must rotate
 * the working key in the same order, once after each key character, or decoding yields other
 * bytes. Both refuse to work with an invalid key.
 */
#include "PasswordScrambler.h"

#include "RandomSource.h"

#include <algorithm>

namespace tintor
{

namespace
{

// Rotate right by one: the last character moves to the front.
void rotateRight(QByteArray &w)
{
    // Example: "ABC" becomes "CAB"; texts under two characters stay as they are.
    if (w.size() < 2)
        return;
    const char last = w.back();
    w.chop(1);
    w.prepend(last);
}

} // namespace

PasswordScrambler::PasswordScrambler(QByteArray key)
    : key_(std::move(key))
{
}

const QByteArray &PasswordScrambler::alphabet()
{
    static const QByteArray chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/");
    return chars;
}

bool PasswordScrambler::keyIsValid() const
{
    // At least 16 characters are needed because each nibble, 0 to 15, indexes into the key.
    if (key_.size() <= 15)
        return false;
    for (qsizetype i = 0; i < key_.size(); ++i) {
        if (!alphabet().contains(key_[i]))
            return false;
        // A repeat later in the key means the characters are not distinct.
        if (key_.indexOf(key_[i], i + 1) >= 0)
            return false;
    }
    return true;
}

QByteArray PasswordScrambler::Scramble(
    const QByteArray &text, RandomSource &random, int minPad, int maxPad) const
{
    if (!keyIsValid())
        return {};
    QByteArray fillers;
    // Fillers are the alphabet characters outside the key, so decoding can drop them by membership
    // alone.
    for (char c : alphabet())
        if (!key_.contains(c))
            fillers.append(c);

    const int span = std::min(maxPad, 100) - minPad;
    // A group of distinct filler characters drawn at random from the filler set.
    auto fillerGroup = [&](int count) {
        QByteArray pool = fillers;
        QByteArray group;
        // Drawing without replacement keeps a group's characters distinct, and the clamp stops a
        // request larger than the filler set.
        count = std::clamp(count, 0, static_cast<int>(pool.size()));
        for (int i = 0; i < count; ++i) {
            const int at = random.next(static_cast<int>(pool.size()));
            group.append(pool[at]);
            pool.remove(at, 1);
        }
        return group;
    };
    auto draw = [&]() { return span > 0 ? random.next(span) : 0; };

    // The leading group always has at least one filler.
    QByteArray out = fillerGroup(minPad + draw() + 1);
    QByteArray w = key_;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Low nibble first: for 'A' (65), the character at index 1 of the current key, then after
        // rotation the one at index 4.
        out.append(w[b % 16]);
        rotateRight(w);
        out.append(fillerGroup(minPad + draw()));
        out.append(w[b / 16]);
        rotateRight(w);
        out.append(fillerGroup(minPad + draw()));
    }
    return out;
}

QByteArray PasswordScrambler::Unscramble(const QByteArray &scrambled) const
{
    const QByteArray invalid(1, invalidMark);
    if (!keyIsValid())
        return invalid;
    QByteArray keyChars;
    for (char c : scrambled)
        if (key_.contains(c))
            keyChars.append(c);
    // An odd count cannot form low/high pairs.
    if (keyChars.size() % 2 != 0)
        return invalid;

    QByteArray w = key_;
    QByteArray out;
    for (qsizetype i = 0; i < keyChars.size(); i += 2) {
        const qsizetype low = w.indexOf(keyChars[i]);
        rotateRight(w);
        const qsizetype high = w.indexOf(keyChars[i + 1]);
        rotateRight(w);
        if (low < 0 || high < 0)
            return invalid;
        out.append(static_cast<char>(low + 16 * high));
    }
    return out;
}

} // namespace tintor
