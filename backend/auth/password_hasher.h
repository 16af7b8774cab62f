#pragma once

#include <QString>

// Passwords are stored as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 salt and hash):
// PBKDF2-HMAC-SHA256 with a random 16-byte salt. The iteration count travels with each hash, so
// raising it later leaves older hashes readable.
class PasswordHasher {
public:
    static constexpr int defaultIterations = 600000;
    static constexpr int minimumIterations = 10000;

    explicit PasswordHasher(int iterations = defaultIterations);

    QString hash(const QString& password) const;
    // Every verification, of any stored hash, spends the iterations of the costliest one (see
    // setWorkIterations), so its time tells nothing about the account.
    bool verify(const QString& password, const QString& encoded) const;
    // Spends the time of one verification, so an unknown user name answers as slowly as a
    // wrong password.
    void spendVerificationTime(const QString& password) const;

    // The iteration count of a stored hash, 0 when it is not one of ours.
    static int iterationsOf(const QString& encoded);
    // The iterations every verification spends: at least those of new hashes; raised to the
    // costliest stored hash so that accounts hashed under an older setting cost the same as
    // the others and as unknown names. Set once before verifications start.
    void setWorkIterations(int iterations);
    int iterations() const { return _iterations; }

private:
    int _iterations;
    int _workIterations;
};
