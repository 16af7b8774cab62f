#pragma once

#include "net_values.h"

#include <QList>
#include <QString>

// The addresses other interfaces of this machine already hold.
namespace LocalAddresses {

// The interface other than `ownInterface` that already holds one of the addresses, with that
// address, as "192.168.1.5 (eth0)"; empty when none does.
QString heldElsewhere(const QList<NetValues::IpPrefix>& addresses, const QString& ownInterface);

} // namespace LocalAddresses
