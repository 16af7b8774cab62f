#pragma once

#include "wireguard/wireguard_settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct Account;
class Database;
class PeerInstaller;
class ServerCatalogue;

// Makes, lists and retires the accounts' WireGuard keys: one key per account and server, each
// with its own tunnel address and a peer on the server interface, handed out as a complete
// wg-quick configuration.
class KeyProvisioner {
public:
    KeyProvisioner(Database& db, ServerCatalogue& catalogue, PeerInstaller& peers,
                   WireGuardSettings settings);

    // The account's keys; keys on paid servers go away once the account is not premium.
    QJsonArray listKeys(const Account& account);
    // Provisions (or, when the account has one for this server, replaces) the key. Refusals
    // are thrown as ApiError with the catalogue's error codes.
    QJsonObject provision(const Account& account, const QString& serverCode,
                          const QString& protocol);
    // Puts every stored peer on the interface again (after a restart of either) and retires
    // expired keys.
    void restorePeers();
    // Retires keys past their expiry and keys on paid servers of accounts that are no longer
    // premium: their peers leave the interface.
    void retireExpired();

private:
    struct StoredKey;
    QJsonObject _toJson(const StoredKey& key);
    QString _configText(const StoredKey& key) const;
    // The key's tunnel addresses: its IPv4 address and, with IPv6 on, the IPv6 twin.
    QStringList _addresses(const QString& ipv4Cidr) const;
    void _retire(const QString& condition, const QVariantList& bindings, const char* reason);

    Database& _db;
    ServerCatalogue& _catalogue;
    PeerInstaller& _peers;
    WireGuardSettings _settings;
};
