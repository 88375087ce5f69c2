#pragma once

#include <QByteArray>
#include <QString>

namespace tintor
{

// Salted, slow password hashes (Argon2id through libsodium) in libsodium's self-describing text
// form "$argon2id$v=19$m=...,t=...,p=...$salt$hash". The cost is fixed per object; tests use the
// library's minimum so they stay fast, the program its interactive level.
class PasswordHash
{
public:
    enum class Cost { Interactive, Minimum };
    explicit PasswordHash(Cost cost = Cost::Interactive);

    // Empty on failure (out of memory).
    QByteArray hash(const QByteArray &password) const;
    bool verify(const QByteArray &stored, const QByteArray &password) const;
    // Whether a stored text is a hash of this form (and not a scrambled password).
    static bool isHash(const QByteArray &stored);

private:
    unsigned long long opsLimit_;
    size_t memLimit_;
};

} // namespace tintor
