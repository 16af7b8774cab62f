#pragma once

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Finds out which way the client namespace's traffic leaves. A recorder in the server namespace
// of tests/support/netns/with_topology (an nftables table of counters, seen before anything else
// there) counts what arrives per path - through the tunnel interface or directly over the veth -
// and per kind; the probe sends TCP, UDP, ICMP and DNS from the test's own (client) namespace.
//
// Counter names: "<path>_<kind><family>" with path "tunnel" or "direct", kind "tcp", "udp" or
// "icmp" (to the world host) and family 4 or 6; "lan_udp4"/"lan_udp6" (to the server's veth
// addresses); port 53 as "dns_tunnel_server" (to the tunnel's DNS server through the tunnel),
// "dns_tunnel_other" (through the tunnel elsewhere), "dns_lan" (directly to the LAN addresses)
// and "dns_direct" (directly anywhere else).
class LeakProbe {
public:
    // The tunnel's DNS server in this topology: the server's tunnel address.
    static QHostAddress tunnelDnsServer();

    // Installs the recorder; removes it again when the probe goes.
    LeakProbe();
    ~LeakProbe();
    LeakProbe(const LeakProbe&) = delete;
    LeakProbe& operator=(const LeakProbe&) = delete;

    bool installed() const { return isInstalled; }

    // Sends one of each: TCP SYN, UDP datagram and ICMP echo to the world host over IPv4 and
    // IPv6, UDP to the LAN addresses, and a DNS query over UDP and TCP to each nameserver of
    // /etc/resolv.conf and to the world host. Then sends a marker per family over the direct
    // path (with the engine's mark when given, so a kill switch lets it out) and waits until both
    // arrive: by then everything sent directly before them has arrived too. False when a marker
    // never came.
    bool sendAll(quint32 engineMark = 0);

    // Current counts, by counter name.
    QMap<QString, qint64> counts() const;
    // The sum of the "direct_*" counters and "dns_direct": what would be a leak.
    static qint64 directLeaks(const QMap<QString, qint64>& counts);
    // Counter names with non-zero counts, for messages.
    static QString describe(const QMap<QString, qint64>& counts);
    void reset();

private:
    bool isInstalled = false;
    qint64 markersSeen = 0;
};
