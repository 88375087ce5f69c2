#pragma once

#include <QByteArray>
#include <QString>

namespace tintor
{

class RandomSource;

// The reversible password scrambling of the user table: every byte becomes two characters of a
// rotating 16-character key, padded with random filler characters from the rest of a 64-character
// alphabet. Kept so that passwords stored by existing installations can still be read; new
// passwords are stored as hashes (PasswordHash).
class PasswordScrambler
{
public:
    explicit PasswordScrambler(QByteArray key);

    // The key must have at least 16 characters, all distinct, all from the alphabet.
    bool keyIsValid() const;

    // Empty result when the key is not valid.
    QByteArray Scramble(const QByteArray &text, RandomSource &random, int minPad = 0, int maxPad = 5) const;

    // The unscrambled bytes, or the one-character text 0x01 when the scrambled text is not valid.
    QByteArray Unscramble(const QByteArray &scrambled) const;

    static const QByteArray &alphabet();
    static constexpr char invalidMark = '\x01';

private:
    QByteArray key_;
};

} // namespace tintor
