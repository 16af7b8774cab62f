/*
 * Draws random bytes from OpenSSL, encodes them as text tokens, and computes the digest under
 * which such a secret can be stored and looked up.
 */
#include "auth/secure_random.h"

#include <QCryptographicHash>

#include <openssl/rand.h>

#include <stdexcept>

QByteArray SecureRandom::bytes(int count) {
    QByteArray buffer(count, Qt::Uninitialized);
    // Any result but 1 throws, so the uninitialized buffer never leaves as a random value.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(buffer.data()), count) != 1)
        throw std::runtime_error("random source failed");
    return buffer;
}

QString SecureRandom::token(int count) {
    // The default 32 bytes become 43 characters.
    return QString::fromLatin1(
        bytes(count).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString secretDigest(const QString& secret) {
    return QString::fromLatin1(
        QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}
