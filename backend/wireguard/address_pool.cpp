#include "wireguard/address_pool.h"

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
    const quint64 size = quint64(1) << (32 - prefixLength);
    // Skip the network address, the server's address and the broadcast address.
    for (quint64 offset = 2; offset + 1 < size; ++offset) {
        const quint32 candidate = network + quint32(offset);
        if (!used.contains(candidate))
            return QHostAddress(candidate);
    }
    return std::nullopt;
}
