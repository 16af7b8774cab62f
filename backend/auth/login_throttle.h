#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QString>

// Slows down password guessing. Sign-in attempts are counted per account name and per source
// address as failures from the moment they are admitted, so guesses sent side by side cannot
// slip past the count while their passwords are still being checked; after the free attempts
// each further one must wait a delay that doubles with every failure, up to a ceiling. Unknown
// and known account names are counted alike, so the answer says nothing about whether an
// account exists. A success clears its account's count and takes its own attempt back from the
// address's (and only that: one known password must not buy guesses at other accounts). Counts are
// forgotten once a key has been quiet for twice the ceiling's time, and the tables are bounded.
class LoginThrottle {
public:
    struct Policy {
        int freeAttempts = 5;
        qint64 firstDelayMs = 1000;
        qint64 maxDelayMs = 15 * 60 * 1000;
    };

    LoginThrottle(Policy perAccount, Policy perAddress);

    // Milliseconds before a sign-in for this name from this address may be tried; 0 = now.
    qint64 waitMs(const QString& username, const QHostAddress& peer) const;
    // Counts an attempt that is about to be checked (as a failure until it succeeds).
    void admit(const QString& username, const QHostAddress& peer);
    void succeeded(const QString& username, const QHostAddress& peer);
    // Drops counts that have been quiet long enough to be forgotten.
    void forgetStale();

private:
    struct Entry {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };
    using Table = QHash<QString, Entry>;

    qint64 _waitMs(const Table& table, const QString& key, const Policy& policy) const;
    void _record(Table& table, const QString& key, const Policy& policy);
    qint64 _now() const { return _clock.elapsed(); }

    static QString accountKey(const QString& username);
    static QString addressKey(const QHostAddress& peer);

    Policy _perAccount;
    Policy _perAddress;
    Table _accounts;
    Table _addresses;
    QElapsedTimer _clock;
};
