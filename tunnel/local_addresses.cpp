/*
 * Goes through the machine's network interfaces, leaving out the tunnel's own, and stops at the
 * first that holds one of the given addresses.
 */
#include "local_addresses.h"

#include <QNetworkInterface>

namespace LocalAddresses {

QString heldElsewhere(const QList<NetValues::IpPrefix>& addresses, const QString& ownInterface) {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.name() == ownInterface)
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            for (const NetValues::IpPrefix& address : addresses)
                if (entry.ip().isEqual(address.address, QHostAddress::StrictConversion))
                    return QStringLiteral("%1 (%2)").arg(address.address.toString(),
                                                         interface.name());
    }
    return {};
}

} // namespace LocalAddresses
