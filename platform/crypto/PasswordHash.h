#pragma once

#include <QString>

// Stored operator passwords: a salted one-way hash (Argon2id) of the
// password with its letters folded to one case, so passwords compare without
// regard to letter case. A value left in clear text by an older database is
// still accepted, without regard to letter case, until it is saved again.
namespace PasswordHash
{

// The stored form of a password. Throws std::bad_alloc when the hash cannot
// get its memory.
QString hashPassword(const QString &password);
// Whether a typed password matches a stored value (hashed or older clear
// text). An empty stored value never matches.
bool verifyPassword(const QString &stored, const QString &typed);
// Whether a stored value is a hash rather than an older clear-text password
// (those hold at most 10 characters).
bool isHashed(const QString &stored);

} // namespace PasswordHash
