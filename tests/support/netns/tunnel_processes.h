#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// The tunnel as the current network namespace sees it: its interface and its engines.

// Whether the service's interface "zelmora_wg" exists here.
bool tunnelInterfaceExists();
// The network namespace of a process ("self" for this one), as /proc names it; empty when gone.
QByteArray netNamespaceOf(const QString& pid);
// wireguard-go processes in this network namespace (a server's engine next door is not listed).
QList<pid_t> localEngines();
