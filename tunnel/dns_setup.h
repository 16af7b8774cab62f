#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// The tunnel's DNS servers through systemd-resolved or resolvconf, whichever the system has.
namespace DnsSetup {

// "resolvectl" when systemd-resolved runs, else "resolvconf" when installed, else empty.
QString availableTool();
// Throws TunnelError.
void apply(const QString& tool, const QString& interfaceName, const QList<QHostAddress>& servers,
           const QStringList& searchDomains);
// Best effort.
void revert(const QString& tool, const QString& interfaceName);

} // namespace DnsSetup
