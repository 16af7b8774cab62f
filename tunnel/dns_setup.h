#pragma once

#include "tunnel_record.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// The tunnel's DNS servers, applied the way this system resolves names: through
// systemd-resolved when it runs and /etc/resolv.conf really points at it, else through
// resolvconf, else by writing /etc/resolv.conf directly. A failure is never silent: the tunnel
// must not report connected while names are looked up elsewhere.
namespace DnsSetup {

inline const QString resolved = QStringLiteral("resolvectl");
inline const QString resolvconf = QStringLiteral("resolvconf");
inline const QString file = QStringLiteral("resolv.conf");

// One of the three above for this system as it is now.
QString chooseMethod();
// Throws TunnelError (dns). The file method expects the original saved in the record first.
void apply(const QString& method, const QString& interfaceName, const QList<QHostAddress>& servers,
           const QStringList& searchDomains);
// Undoes what the record says was applied. Best effort.
void revert(const TunnelRecord& record);
// True when what the record says was applied is still in place (or nothing was applied).
bool isApplied(const TunnelRecord& record);

} // namespace DnsSetup
