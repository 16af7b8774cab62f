#pragma once

#include <QByteArray>
#include <QString>

// Unguessable values from the operating system's CSPRNG.
namespace SecureRandom {
QByteArray bytes(int count);
// count random bytes as URL-safe Base64 without padding: tokens and registration keys.
QString token(int count = 32);
} // namespace SecureRandom

// Bearer secrets are stored only as their SHA-256, so a copy of the database grants nothing.
QString secretDigest(const QString& secret);
