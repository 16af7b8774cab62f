#include "auth/password_hasher.h"

#include "auth/secure_random.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaximumIterations = 10000000;
constexpr auto kScheme = "pbkdf2-sha256";

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                     reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
} // namespace

PasswordHasher::PasswordHasher(int iterations) : _iterations(iterations) {}

QString PasswordHasher::hash(const QString& password) const {
    const QByteArray salt = SecureRandom::bytes(kSaltBytes);
    return QStringList{kScheme, QString::number(_iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, _iterations).toBase64())}
        .join(u'$');
}

bool PasswordHasher::verify(const QString& password, const QString& encoded) const {
    const QStringList parts = encoded.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < 1 || iterations > kMaximumIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

void PasswordHasher::spendVerificationTime(const QString& password) const {
    derive(password, QByteArray(kSaltBytes, '\0'), _iterations);
}
