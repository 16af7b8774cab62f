#pragma once

#include <QString>

// Passwords are stored as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 salt and hash):
// PBKDF2-HMAC-SHA256 with a random 16-byte salt. The iteration count travels with each hash, so
// raising it later leaves older hashes readable.
class PasswordHasher {
public:
    static constexpr int kDefaultIterations = 600000;
    static constexpr int kMinimumIterations = 10000;

    explicit PasswordHasher(int iterations = kDefaultIterations);

    QString hash(const QString& password) const;
    bool verify(const QString& password, const QString& encoded) const;
    // Spends the time of one verification, so an unknown user name answers as slowly as a
    // wrong password.
    void spendVerificationTime(const QString& password) const;

private:
    int _iterations;
};
