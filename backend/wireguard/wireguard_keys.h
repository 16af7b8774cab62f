#pragma once

#include <QString>

// WireGuard key material in its usual Base64 form (32 bytes each).
struct WireGuardKeyPair {
    QString privateKey;
    QString publicKey;
};

namespace WireGuardKeys {
// A fresh X25519 pair; the private key is clamped as `wg genkey` does.
WireGuardKeyPair generatePair();
// A fresh pre-shared key.
QString generatePresharedKey();
// Whether the text is a Base64 WireGuard key (44 characters, 32 bytes).
bool isKey(const QString& text);
} // namespace WireGuardKeys
