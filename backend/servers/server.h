#pragma once

#include <QJsonObject>
#include <QString>

// One server of the catalogue.
struct Server {
    QString code;
    QString name;
    QString location;
    QString countryCode;
    QString description;
    bool isFree = false;
    bool supportsOpenvpn = false;
    bool supportsWireguard = true;
    bool online = true;
    bool listed = true; // unlisted servers are neither shown nor provisioned
    int maxPeers = 0;   // 0: no limit
    QString endpoint;   // WireGuard host:port; empty: the backend's public endpoint
    int sortOrder = 0;

    // The catalogue object the client reads.
    QJsonObject toJson() const;
    // Reads a seed entry; gives an error text for a malformed one.
    static Server fromSeed(const QJsonObject& object, QString& error);
};
