#include "PasswordHash.h"

#include <new>
#include <sodium.h>
#include <stdexcept>

namespace
{

void ensureSodium()
{
    // sodium_init() is safe to call from several threads and more than once.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QByteArray folded(const QString &password)
{
    return password.toCaseFolded().toUtf8();
}

} // namespace

namespace PasswordHash
{

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray secret = folded(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::bad_alloc();
    return QString::fromLatin1(out);
}

bool isHashed(const QString &stored)
{
    // A hash begins "$argon2" and runs to about a hundred characters; a
    // clear-text password of at most 10 characters cannot look like one.
    return stored.size() > 10 && stored.startsWith(QLatin1String("$argon2"));
}

bool verifyPassword(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return false;
    if (!isHashed(stored))
        return stored.compare(typed, Qt::CaseInsensitive) == 0;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray secret = folded(typed);
    return crypto_pwhash_str_verify(
               hash.constData(), secret.constData(), static_cast<unsigned long long>(secret.size()))
        == 0;
}

} // namespace PasswordHash
