#pragma once

#include "tunnel_record.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// /etc/resolv.conf written by the service itself, on systems where neither systemd-resolved nor
// resolvconf manages it. The original - a file, a symbolic link or nothing - is read first, kept
// in the tunnel record and put back exactly.
namespace ResolvConfFile {

inline constexpr char systemPath[] = "/etc/resolv.conf";

// The first line of every file the service writes.
QByteArray header();
// The whole text for the tunnel's servers and search domains.
QByteArray textFor(const QList<QHostAddress>& servers, const QStringList& searchDomains);

// Throws TunnelError (dns) when the path is neither missing, a file nor a symbolic link, or the
// file is too large to be kept in the record.
TunnelRecord::SavedResolvConf read(const QString& path);
// Throws TunnelError (dns). A file is rewritten in place (it may be a mount point), a symbolic
// link or a missing file is replaced by a file.
void write(const QString& path, const QByteArray& text);
// Best effort; false when the original could not be put back.
bool restore(const QString& path, const TunnelRecord::SavedResolvConf& original);
// True when the path holds a file the service wrote.
bool holdsOurs(const QString& path);

} // namespace ResolvConfFile
