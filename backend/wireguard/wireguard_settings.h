#pragma once

#include <QHostAddress>
#include <QString>

// What the backend hands out with every WireGuard key. All values are checked when the flags
// are read.
struct WireGuardSettings {
    QString endpoint = QStringLiteral("127.0.0.1:51820"); // used where a server names none
    QString allowedIps = QStringLiteral("0.0.0.0/0, ::/0");
    QString dns; // empty: no DNS line
    QHostAddress subnet = QHostAddress(QStringLiteral("10.66.0.0"));
    int prefixLength = 24;
    // Each client also gets the IPv6 address with the same host number in this network; a null
    // network with ipv6 set means "the database's own unique local prefix".
    bool ipv6 = true;
    QHostAddress subnet6;
    int prefixLength6 = 64;
    int maxKeys = 5;
    qint64 keyLifetime = 30 * 24 * 3600; // seconds; 0: keys never expire
    int persistentKeepalive = 25;
};
