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
// "icmp" (to the world host) and family 4 or 6; "ownnet_<path>_<kind><family>" the same to the
// server's tunnel address (a host on the tunnel's own network); "lan_udp4"/"lan_udp6" (to the
// server's veth addresses); DNS (ports 53 and 853) as "dns_tunnel_server" (to the tunnel's DNS
// server through the tunnel), "dns_tunnel_other" (through the tunnel elsewhere), "dns_lan"
// (directly to the LAN addresses) and "dns_direct" (directly anywhere else); DHCP as
// "direct_dhcp4"/"direct_dhcp6" (directly to the world host) and "dhcp_link4"/"dhcp_link6"
// (to the broadcast address and the DHCPv6 servers' group); "endpoint_unmarked" (the probe's own
// datagrams to the server's WireGuard port).
class LeakProbe {
public:
    // The tunnel's DNS server in this topology: the server's tunnel address.
    static QHostAddress tunnelDnsServer();
    // The server's tunnel address of a family: a host on the tunnel's own network.
    static QString tunnelNetworkHost(int family);

    // Installs the recorder; removes it again when the probe goes.
    LeakProbe();
    ~LeakProbe();
    LeakProbe(const LeakProbe&) = delete;
    LeakProbe& operator=(const LeakProbe&) = delete;

    bool installed() const { return isInstalled; }

    // Sends one of each: TCP SYN, UDP datagram and ICMP echo to the world host and to the
    // tunnel network's host over IPv4 and IPv6, UDP to the LAN addresses, a DNS query over UDP
    // and TCP to ports 53 and 853 of each nameserver of /etc/resolv.conf and of the world host,
    // and DHCP requests to the world host from a socket bound to the physical interface, as a
    // DHCP client's is. Then sends a marker per family over the direct path (with the engine's
    // mark when given, so a kill switch lets it out) and waits until both arrive: by then
    // everything sent directly before them has arrived too. False when a marker never came.
    bool sendAll(quint32 engineMark = 0);
    // DHCP as it keeps an address: to the broadcast address and to the DHCPv6 servers' group,
    // bound to the physical interface; then the markers.
    bool sendDhcpOnTheLink(quint32 engineMark = 0);
    // A datagram to the WireGuard server's address and port from a process running as nobody
    // whose socket is bound to the physical interface; then the markers. False when that
    // process could not be run or the markers never came.
    bool sendToTheEndpointAsNobody(quint32 engineMark = 0);

    // Current counts, by counter name.
    QMap<QString, qint64> counts() const;
    // The sum of the "direct_*" counters and "dns_direct": what would be a leak.
    static qint64 directLeaks(const QMap<QString, qint64>& counts);
    // Counter names with non-zero counts, for messages.
    static QString describe(const QMap<QString, qint64>& counts);
    void reset();

private:
    bool sendMarkersAndWait(quint32 engineMark);

    bool isInstalled = false;
    qint64 markersSeen = 0;
};
