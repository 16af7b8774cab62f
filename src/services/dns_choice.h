#pragma once

#include "platform/preferences_store.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

// The DNS servers the user chose for the tunnel, kept with the preferences: none means the
// server's own (from the configuration's DNS line). Sent with every start, so a change counts
// from the next connection.
class DnsChoice {
public:
    static constexpr int maxServers = 3;
    static inline const QString storedKey = QStringLiteral("dns_servers");

    // Why a typed entry cannot be a DNS server.
    enum class Problem {
        notAnAddress, // not a plain IPv4 (dotted quad) or IPv6 address
        notAServer,   // an address no server answers at: unspecified, multicast, broadcast
        repeated,     // the same server as an entry before it
    };

    explicit DnsChoice(std::shared_ptr<PreferencesStore> store);

    // The chosen servers, canonical; empty for the server's own, also when what is stored
    // cannot be read back (a damaged file never sends queries somewhere unexpected).
    QStringList servers() const;
    // Stores canonical addresses (at most maxServers, each acceptable); an empty list goes back
    // to the server's own. Throws PreferencesWriteError when the store cannot keep it.
    void setServers(const QStringList& servers);

    // The canonical text of `entry` as a DNS server: surrounding space ignored, IPv6
    // lower-cased and shortened. None when it is not one (see problemWith).
    static std::optional<QString> canonical(QStringView entry);
    static std::optional<Problem> problemWith(QStringView entry);

private:
    std::shared_ptr<PreferencesStore> _store;
};
