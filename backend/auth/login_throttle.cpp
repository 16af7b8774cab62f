/*
 * Keeps failure counts in memory for account names and for source addresses, and derives from each
 * count how long the next attempt must wait. A sign-in asks waitMs, calls admit once it may
 * proceed, and calls succeeded if the password was right; admit itself does not enforce the wait.
 * Times come from a monotonic clock started in the constructor, so changes to the system time do
 * not matter and the counts begin empty after a restart.
 */
#include "auth/login_throttle.h"

#include <algorithm>

namespace {
// Applies to each of the two tables separately.
constexpr qsizetype maxEntries = 100000;

qint64 delayAfter(int failures, const LoginThrottle::Policy& policy) {
    if (failures < policy.freeAttempts)
        return 0;
    // The cap on doublings keeps the shift within 64 bits for delays of ordinary size. With the
    // default policy, 5 failures give 1 s, 6 give 2 s, and 15 would give 1024 s but are held at
    // 900 s.
    const int doublings = std::min(failures - policy.freeAttempts, 40);
    return std::min(policy.firstDelayMs << doublings, policy.maxDelayMs);
}

// Long enough that waiting out the longest delay does not also wipe the count.
qint64 forgetAfter(const LoginThrottle::Policy& policy) {
    return 2 * policy.maxDelayMs;
}
} // namespace

LoginThrottle::LoginThrottle(Policy perAccount, Policy perAddress)
    : _perAccount(perAccount), _perAddress(perAddress) {
    _clock.start();
}

QString LoginThrottle::accountKey(const QString& username) {
    // " Anna " and "anna" share one count, so changing case or adding spaces gains no fresh
    // attempts.
    return username.trimmed().toCaseFolded();
}

// An IPv6 client usually holds a whole /64, so that is what counts as one address.
QString LoginThrottle::addressKey(const QHostAddress& peer) {
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    // Plain IPv4 and IPv4-mapped IPv6 forms of an address end up with the same key.
    if (mapped)
        return QHostAddress(v4).toString();
    if (peer.protocol() == QAbstractSocket::IPv6Protocol) {
        Q_IPV6ADDR bytes = peer.toIPv6Address();
        // Clears the lower 8 of the 16 bytes, leaving the /64 prefix.
        std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
        return QHostAddress(bytes).toString() + "/64";
    }
    return peer.toString();
}

qint64 LoginThrottle::_waitMs(const Table& table, const QString& key, const Policy& policy) const {
    const auto it = table.constFind(key);
    if (it == table.cend())
        return 0;
    const qint64 until = it->lastFailureMs + delayAfter(it->failures, policy);
    // For example, 6 failures with the last at 10000 ms block until 12000 by default; at 11500 the
    // wait is 500, and after 12000 it stays 0.
    return std::max<qint64>(0, until - _now());
}

qint64 LoginThrottle::waitMs(const QString& username, const QHostAddress& peer) const {
    return std::max(_waitMs(_accounts, accountKey(username), _perAccount),
                    _waitMs(_addresses, addressKey(peer), _perAddress));
}

void LoginThrottle::_record(Table& table, const QString& key, const Policy& policy) {
    const qint64 now = _now();
    auto it = table.find(key);
    if (it != table.end() && now - it->lastFailureMs > forgetAfter(policy))
        it->failures = 0; // quiet for long enough: start again
    if (it == table.end()) {
        if (table.size() >= maxEntries) {
            // This may remove entries from the table being filled; `it` is the end iterator here
            // and is assigned again by the insert below.
            forgetStale();
            if (table.size() >= maxEntries) {
                // Still full: the entry quiet for longest goes.
                const auto oldest = std::min_element(table.begin(), table.end(),
                                                     [](const Entry& a, const Entry& b) {
                                                         return a.lastFailureMs < b.lastFailureMs;
                                                     });
                table.erase(oldest);
            }
        }
        it = table.insert(key, {});
    }
    ++it->failures;
    it->lastFailureMs = now;
}

void LoginThrottle::admit(const QString& username, const QHostAddress& peer) {
    _record(_accounts, accountKey(username), _perAccount);
    _record(_addresses, addressKey(peer), _perAddress);
}

void LoginThrottle::succeeded(const QString& username, const QHostAddress& peer) {
    _accounts.remove(accountKey(username));
    const auto address = _addresses.find(addressKey(peer));
    // Takes back the one failure that admit added: an address at 3 goes to 4 on admission and
    // returns to 3. Without a preceding admit this would erase an earlier failure.
    if (address != _addresses.end() && --address->failures <= 0)
        _addresses.erase(address);
}

void LoginThrottle::forgetStale() {
    const qint64 now = _now();
    // The pairs hold pointers, so the removal acts on the member tables and not on copies.
    for (auto [table, policy] :
         {std::pair{&_accounts, &_perAccount}, std::pair{&_addresses, &_perAddress}}) {
        table->removeIf([&](const Table::iterator& it) {
            return now - it->lastFailureMs > forgetAfter(*policy);
        });
    }
}
