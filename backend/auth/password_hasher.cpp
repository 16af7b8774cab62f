/*
 * Creates and checks PBKDF2 password hashes stored as one text of four parts joined by "$".
 * _iterations sets the cost of new hashes, while _workIterations is the total that verify fills up
 * to when a stored hash is cheaper. A hash that cannot be read takes the spendVerificationTime
 * path, so it costs time as well. The const methods change no state and can run on several
 * threads, provided setWorkIterations was called before.
 */
#include "auth/password_hasher.h"

#include "auth/secure_random.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
constexpr int maximumIterations = 10000000;
constexpr auto scheme = "pbkdf2-sha256";

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray secret = password.toUtf8();
    // Left uninitialized because the derivation fills it completely; on failure the exception
    // keeps the contents from being used.
    QByteArray out(hashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), hashBytes,
                                     reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
} // namespace

PasswordHasher::PasswordHasher(int iterations)
    : _iterations(iterations), _workIterations(iterations) {}

void PasswordHasher::setWorkIterations(int iterations) {
    // Never drops below the cost of new hashes: with _iterations at 600000, an argument of 100000
    // or 0 leaves 600000.
    _workIterations = std::clamp(iterations, _iterations, maximumIterations);
}

int PasswordHasher::iterationsOf(const QString& encoded) {
    const QStringList parts = encoded.split(u'$');
    // "$" is not in the Base64 alphabet, so a well-formed hash splits into exactly four parts.
    if (parts.size() != 4 || parts[0] != QLatin1String(scheme))
        return 0;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    // Limiting the count keeps a damaged row from demanding a derivation of unbounded length.
    return numeric && iterations >= 1 && iterations <= maximumIterations ? iterations : 0;
}

QString PasswordHasher::hash(const QString& password) const {
    // A new salt for each call means that hashing the same password twice gives different texts,
    // so hashes can only be compared through verify.
    const QByteArray salt = SecureRandom::bytes(saltBytes);
    return QStringList{scheme, QString::number(_iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, _iterations).toBase64())}
        .join(u'$');
}

bool PasswordHasher::verify(const QString& password, const QString& encoded) const {
    const QStringList parts = encoded.split(u'$');
    const int iterations = iterationsOf(encoded);
    // A positive count implies that all four parts exist, which makes the indexes 2 and 3 valid.
    const QByteArray salt =
        iterations > 0 ? QByteArray::fromBase64(parts[2].toLatin1()) : QByteArray();
    const QByteArray expected =
        iterations > 0 ? QByteArray::fromBase64(parts[3].toLatin1()) : QByteArray();
    // The length test also protects the comparison below, which reads hashBytes bytes from both
    // buffers.
    if (salt.isEmpty() || expected.size() != hashBytes) {
        spendVerificationTime(password);
        return false;
    }
    // A stored hash of 100000 iterations with _workIterations at 600000 costs 100000 here and
    // another 500000 in the padding step.
    const QByteArray actual = derive(password, salt, iterations);
    // Make up the difference to the costliest stored hash.
    if (iterations < _workIterations)
        derive(password, QByteArray(saltBytes, '\0'), _workIterations - iterations);
    // Unlike memcmp, this takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), hashBytes) == 0;
}

void PasswordHasher::spendVerificationTime(const QString& password) const {
    // The result is discarded; only the time spent matters.
    derive(password, QByteArray(saltBytes, '\0'), _workIterations);
}
