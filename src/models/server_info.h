#pragma once

#include <QJsonObject>
#include <QString>

// One VPN server of the account's catalogue, as the backend describes it.
struct ServerInfo {
    QString code;
    QString name;
    QString location;
    // Upper-cased ISO country code as received; may be empty or not a country at all.
    QString countryCode;
    QString description;
    bool isFree = false;
    bool supportsOpenvpn = false;
    bool supportsWireguard = false;

    // Throws FormatException("server code missing") when `code` is not a non-empty text.
    static ServerInfo fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    // The country's flag as two regional indicator symbols, or "🌐" when the code is not two
    // letters A-Z.
    QString flag() const;
    // "ServerInfo(<code>, <location>, free: <isFree>)" for log lines.
    QString toString() const;

    bool operator==(const ServerInfo&) const = default;
};
