#pragma once

#include "protection_check.h"
#include "protection_facts.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>

// Where names are looked up now - the servers in force through systemd-resolved, resolvconf or
// /etc/resolv.conf - and whether each is reached only through the tunnel.
namespace DnsCheck {

ProtectionCheck check(const ProtectionFacts& facts, bool killSwitchHolds);

// The "nameserver" addresses of a resolv.conf text.
QList<QHostAddress> nameservers(const QByteArray& resolvConf);
// The addresses `resolvectl dns` prints ("Link 7 (zelmora_wg): 10.77.0.1 fd77::1"), without
// interface scopes and server names.
QList<QHostAddress> resolvedServers(const QByteArray& listing);

} // namespace DnsCheck
