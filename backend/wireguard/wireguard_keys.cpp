/*
 * Makes X25519 key pairs and pre-shared keys from 32 random bytes each and checks the Base64 form
 * of keys. The raw secret buffers are wiped once their text has been made, and also when
 * generating a pair fails.
 */
#include "wireguard/wireguard_keys.h"

#include "auth/secure_random.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {
constexpr int keyBytes = 32;

QString base64(const unsigned char* data, size_t size) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).toBase64());
}
} // namespace

WireGuardKeyPair WireGuardKeys::generatePair() {
    QByteArray secret = SecureRandom::bytes(keyBytes);
    auto* raw = reinterpret_cast<unsigned char*>(secret.data());
    // Clamping clears the low three bits of the first byte and forces the top two bits of the last
    // to 01: 255 becomes 248 in the first, and 0 becomes 64 in the last.
    raw[0] &= 248;
    raw[31] = static_cast<unsigned char>((raw[31] & 127) | 64);

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw, keyBytes), &EVP_PKEY_free);
    unsigned char publicKey[keyBytes];
    size_t publicSize = sizeof publicKey;
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), publicKey, &publicSize) != 1 ||
        publicSize != keyBytes) {
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
        throw std::runtime_error("X25519 key generation failed");
    }
    WireGuardKeyPair pair{base64(raw, keyBytes), base64(publicKey, publicSize)};
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    return pair;
}

QString WireGuardKeys::generatePresharedKey() {
    QByteArray secret = SecureRandom::bytes(keyBytes);
    const QString text = QString::fromLatin1(secret.toBase64());
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    return text;
}

bool WireGuardKeys::isKey(const QString& text) {
    // 42 characters carry 252 of the 256 bits. The 43rd holds the last four followed by two zero
    // bits, which leaves 16 possible letters.
    static const QRegularExpression pattern("^[A-Za-z0-9+/]{42}[AEIMQUYcgkosw480]=$");
    return pattern.match(text).hasMatch();
}
