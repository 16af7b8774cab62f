/*
 * Computes tunnel addresses with plain integer arithmetic on the subnet. It keeps no state: the
 * caller passes the addresses in use and must record the one it is given.
 */
#include "wireguard/address_pool.h"

#include "auth/secure_random.h"

namespace {
quint32 networkOf(const QHostAddress& subnet, int prefixLength) {
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return subnet.toIPv4Address() & mask;
}
} // namespace

QHostAddress AddressPool::serverAddress(const QHostAddress& subnet, int prefixLength) {
    return QHostAddress(networkOf(subnet, prefixLength) + 1);
}

std::optional<QHostAddress> AddressPool::nextFree(const QHostAddress& subnet, int prefixLength,
                                                  const QSet<quint32>& used) {
    const quint32 network = networkOf(subnet, prefixLength);
    // 64 bits hold even the 2^32 addresses of a /0. A /24 has size 256 and offers offsets 2 to
    // 254; a /30 offers only 2, and a /31 none.
    const quint64 size = quint64(1) << (32 - prefixLength);
    // Skip the network address, the server's address and the broadcast address.
    for (quint64 offset = 2; offset + 1 < size; ++offset) {
        const quint32 candidate = network + quint32(offset);
        if (!used.contains(candidate))
            return QHostAddress(candidate);
    }
    return std::nullopt;
}

QHostAddress AddressPool::ipv6Twin(const QHostAddress& ipv4, const QHostAddress& subnet,
                                   int prefixLength, const QHostAddress& subnet6,
                                   int prefixLength6) {
    quint32 host = ipv4.toIPv4Address() - networkOf(subnet, prefixLength);
    Q_IPV6ADDR bytes = subnet6.toIPv6Address();
    // Clear the host part of the network, then write the host number into its last bytes.
    for (int bit = prefixLength6; bit < 128; ++bit)
        bytes[bit / 8] &= quint8(~(0x80u >> (bit % 8)));
    // Writes the lowest byte last in the address, so host 5 under fd00:: becomes fd00::5.
    for (int index = 15; index >= 12; --index, host >>= 8)
        bytes[index] |= quint8(host & 0xff);
    return QHostAddress(bytes);
}

QHostAddress AddressPool::randomUniqueLocalPrefix() {
    const QByteArray globalId = SecureRandom::bytes(5);
    Q_IPV6ADDR bytes{};
    bytes[0] = 0xfd;
    for (int index = 0; index < 5; ++index)
        bytes[1 + index] = quint8(globalId[index]);
    return QHostAddress(bytes);
}
