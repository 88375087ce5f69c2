/*
 * Wraps libsodium's Argon2id string hashing: the constructor initialises the library and picks the
 * operation and memory limits once, and hash and verify both use libsodium's text form, which
 * carries its own salt and cost.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace tintor
{

PasswordHash::PasswordHash(Cost cost)
{
    if (sodium_init() < 0) {
        // Leaves the limits usable; hashing then fails cleanly and returns an empty text.
    }
    if (cost == Cost::Minimum) {
        opsLimit_ = crypto_pwhash_OPSLIMIT_MIN;
        memLimit_ = crypto_pwhash_MEMLIMIT_MIN;
    } else {
        opsLimit_ = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        memLimit_ = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    }
}

QByteArray PasswordHash::hash(const QByteArray &password) const
{
    // crypto_pwhash_str writes a NUL-terminated text into this buffer, which the QByteArray then
    // copies up to that NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(
            out, password.constData(), static_cast<unsigned long long>(password.size()), opsLimit_, memLimit_)
        != 0)
        return {};
    return QByteArray(out);
}

bool PasswordHash::verify(const QByteArray &stored, const QByteArray &password) const
{
    // Rejecting texts of STRBYTES or more leaves room for the terminating NUL that the zero-filled
    // buffer supplies after the copy.
    if (!isHash(stored) || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    std::copy(stored.cbegin(), stored.cend(), buffer);
    return crypto_pwhash_str_verify(
               buffer, password.constData(), static_cast<unsigned long long>(password.size()))
        == 0;
}

bool PasswordHash::isHash(const QByteArray &stored)
{
    return stored.startsWith("$argon2");
}

} // namespace tintor
