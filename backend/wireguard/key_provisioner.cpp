/*
 * Issues, replaces, lists and retires WireGuard keys, keeping the wireguard_keys table in step
 * with the peers on the interface. A new key is installed as a peer first and stored second; a
 * failed write takes the peer off again. Retirement runs through _retire, which selects keys by a
 * condition, removes their peers and deletes their rows. The table is the lasting record:
 * restorePeers rebuilds the interface from it, and the client's configuration text is composed
 * afresh from the row and the settings each time.
 */
#include "wireguard/key_provisioner.h"

#include "accounts/account.h"
#include "http/api_error.h"
#include "servers/server_catalogue.h"
#include "storage/database.h"
#include "util/time_text.h"
#include "wireguard/address_pool.h"
#include "wireguard/peer_installer.h"
#include "wireguard/wireguard_keys.h"

#include <QLoggingCategory>
#include <QSet>
#include <QVariant>

Q_LOGGING_CATEGORY(lcKeyProvisioner, "KeyProvisioner")

struct KeyProvisioner::StoredKey {
    // Stays 0 until the row has been written.
    qint64 id = 0;
    QString serverCode;
    QString serverName;
    QString serverEndpoint;
    QString publicKey;
    QString privateKey;
    QString presharedKey;
    QString address;
    qint64 createdAt = 0;
    // A null value means that the key does not expire, as NULL does in the column.
    QVariant expiresAt;
};

namespace {
// The order matches indexes 0 to 9 in keyFromRow. The closing space lets callers append a WHERE
// clause directly.
constexpr auto keySelect =
    "SELECT k.id, k.server_code, s.name, s.endpoint, k.public_key, k.private_key, "
    "k.preshared_key, k.address, k.created_at, k.expires_at "
    "FROM wireguard_keys k JOIN servers s ON s.code = k.server_code ";
} // namespace

KeyProvisioner::KeyProvisioner(Database& db, ServerCatalogue& catalogue, PeerInstaller& peers,
                               WireGuardSettings settings)
    : _db(db), _catalogue(catalogue), _peers(peers), _settings(std::move(settings)) {}

namespace {
// The type is a template parameter so that this free function need not name the StoredKey nested
// in KeyProvisioner.
template <typename Key> Key keyFromRow(const QSqlQuery& row) {
    Key key;
    key.id = row.value(0).toLongLong();
    key.serverCode = row.value(1).toString();
    key.serverName = row.value(2).toString();
    key.serverEndpoint = row.value(3).toString();
    key.publicKey = row.value(4).toString();
    key.privateKey = row.value(5).toString();
    key.presharedKey = row.value(6).toString();
    key.address = row.value(7).toString();
    key.createdAt = row.value(8).toLongLong();
    key.expiresAt = row.value(9);
    return key;
}
} // namespace

QJsonArray KeyProvisioner::listKeys(const Account& account) {
    // Keys on paid servers go before the SELECT, so an account whose premium has lapsed does not
    // receive their configuration again.
    if (!account.isPremium(nowSeconds()))
        _retire("k.user_id = ? AND s.is_free = 0", {account.id},
                "paid server, account not premium");
    QSqlQuery rows = _db.exec(QString::fromLatin1(keySelect) + "WHERE k.user_id = ? ORDER BY k.id",
                              {account.id});
    QJsonArray keys;
    while (rows.next())
        keys.append(_toJson(keyFromRow<StoredKey>(rows)));
    return keys;
}

// Gives the account a key for the server, replacing the one it already has there. The request is
// checked before anything changes, and ApiError carries the HTTP status and code for each refusal.
QJsonObject KeyProvisioner::provision(const Account& account, const QString& serverCode,
                                      const QString& protocol) {
    if (protocol == u"openvpn")
        throw ApiError(400, "PROTOCOL_NOT_SUPPORTED_BY_SERVER",
                       "This backend provisions WireGuard keys only");
    if (protocol != u"wireguard")
        throw ApiError(400, "PROTOCOL_INVALID", "Unknown protocol");
    const std::optional<Server> server = _catalogue.byCode(serverCode);
    // An unlisted server gets the same answer as an unknown code.
    if (!server || !server->listed)
        throw ApiError(404, "SERVER_NOT_FOUND", "Server not found");
    if (!server->supportsWireguard)
        throw ApiError(409, "PROTOCOL_NOT_SUPPORTED_BY_SERVER",
                       "This server does not support WireGuard");
    if (!server->online)
        throw ApiError(409, "SERVER_OFFLINE", "This server is offline");
    const qint64 now = nowSeconds();
    if (!server->isFree && !account.isPremium(now))
        throw ApiError(403, "SERVER_NOT_ENTITLED", "This server needs a premium subscription");

    // Expired keys go first so that they neither count towards maxKeys nor pass as the existing
    // key. An expired key on this same server thus leads to a new row, not a replacement.
    _retire("k.user_id = ? AND k.expires_at IS NOT NULL AND k.expires_at <= ?", {account.id, now},
            "expired");

    std::optional<StoredKey> existing;
    {
        QSqlQuery row =
            _db.exec(QString::fromLatin1(keySelect) + "WHERE k.user_id = ? AND k.server_code = ?",
                     {account.id, serverCode});
        if (row.next())
            existing = keyFromRow<StoredKey>(row);
    }
    // The limits apply to new keys only. A replacement adds no row, so an account at its limit can
    // still renew a key. With maxKeys 3, the third key is granted and the fourth refused.
    if (!existing) {
        QSqlQuery count =
            _db.exec("SELECT COUNT(*) FROM wireguard_keys WHERE user_id = ?", {account.id});
        count.next();
        if (count.value(0).toInt() >= _settings.maxKeys)
            throw ApiError(
                409, "MAX_KEYS",
                QStringLiteral("This account already has %1 keys").arg(_settings.maxKeys));
        // The count covers all accounts on this server. COUNT gives a row even for an empty table,
        // so the result of next() needs no check.
        if (server->maxPeers > 0) {
            QSqlQuery peers =
                _db.exec("SELECT COUNT(*) FROM wireguard_keys WHERE server_code = ?", {serverCode});
            peers.next();
            if (peers.value(0).toInt() >= server->maxPeers)
                throw ApiError(409, "SERVER_FULL", "This server is full");
        }
    }

    // A replaced key keeps its tunnel address; the new peer takes it over from the old one.
    QString address;
    if (existing) {
        address = existing->address;
    } else {
        QSet<quint32> used{
            AddressPool::serverAddress(_settings.subnet, _settings.prefixLength).toIPv4Address()};
        QSqlQuery rows = _db.exec("SELECT address FROM wireguard_keys");
        while (rows.next())
            used.insert(QHostAddress::parseSubnet(rows.value(0).toString()).first.toIPv4Address());
        const auto free = AddressPool::nextFree(_settings.subnet, _settings.prefixLength, used);
        if (!free)
            throw ApiError(409, "SERVER_FULL", "No tunnel address is left on this server");
        address = free->toString() + "/32";
    }

    const WireGuardKeyPair pair = WireGuardKeys::generatePair();
    // Values follow the field order of StoredKey. With keyLifetime 3600 a key made at 1000 expires
    // at 4600; a lifetime of 0 or less stores NULL.
    StoredKey key{0,
                  serverCode,
                  server->name,
                  server->endpoint,
                  pair.publicKey,
                  pair.privateKey,
                  WireGuardKeys::generatePresharedKey(),
                  address,
                  now,
                  _settings.keyLifetime > 0 ? QVariant(now + _settings.keyLifetime) : QVariant()};

    QString error;
    // The peer comes before the row, so a refusal by the interface leaves the table unchanged.
    if (!_peers.addPeer(key.publicKey, key.presharedKey, _addresses(key.address), error)) {
        qCCritical(lcKeyProvisioner).noquote() << "❌ cannot add peer:" << error;
        throw ApiError(502, existing ? "ROTATE_FAILED" : "PROVISION_FAILED",
                       "The server could not set up this key");
    }
    try {
        // Updating in place keeps the id and the address, and satisfies the UNIQUE rule of one key
        // per user and server, which a second row would break.
        if (existing) {
            _db.exec("UPDATE wireguard_keys SET public_key = ?, private_key = ?, "
                     "preshared_key = ?, created_at = ?, expires_at = ? WHERE id = ?",
                     {key.publicKey, key.privateKey, key.presharedKey, key.createdAt, key.expiresAt,
                      existing->id});
            key.id = existing->id;
        } else {
            key.id = _db.insert("INSERT INTO wireguard_keys(user_id, server_code, public_key, "
                                "private_key, preshared_key, address, created_at, expires_at) "
                                "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                                {account.id, serverCode, key.publicKey, key.privateKey,
                                 key.presharedKey, key.address, key.createdAt, key.expiresAt});
        }
    } catch (...) {
        // Without this the interface would keep a peer that no row describes. A removal error is
        // dropped so that the caller sees the original exception.
        QString ignored;
        _peers.removePeer(key.publicKey, ignored);
        throw;
    }
    // The old peer goes only after the new key is stored. A failure here is logged and the request
    // still succeeds, since the new key is already in place.
    if (existing && !_peers.removePeer(existing->publicKey, error))
        qCWarning(lcKeyProvisioner).noquote() << "⚠️ old peer stays on the interface:" << error;
    qCInfo(lcKeyProvisioner).noquote()
        << "🔑" << (existing ? "replaced" : "provisioned") << "key for user" << account.id << "on"
        << serverCode << "at" << address;
    return _toJson(key);
}

void KeyProvisioner::restorePeers() {
    // Lapsed keys are deleted first, otherwise the loop below would put their peers back on the
    // interface.
    retireExpired();
    QSqlQuery rows = _db.exec(QString::fromLatin1(keySelect));
    int restored = 0;
    while (rows.next()) {
        const StoredKey key = keyFromRow<StoredKey>(rows);
        QString error;
        // One peer that fails is logged and skipped; the rest are still restored.
        if (_peers.addPeer(key.publicKey, key.presharedKey, _addresses(key.address), error))
            ++restored;
        else
            qCWarning(lcKeyProvisioner).noquote() << "⚠️ cannot restore a peer:" << error;
    }
    qCInfo(lcKeyProvisioner).noquote() << "✅" << restored << "peers on the interface";
}

// Sweeps all accounts, while listKeys and provision retire keys of one account. At now = 1000 a
// key with expires_at 1000 is already expired.
void KeyProvisioner::retireExpired() {
    const qint64 now = nowSeconds();
    _retire("k.expires_at IS NOT NULL AND k.expires_at <= ?", {now}, "expired");
    // Restates in SQL the premium test that the other methods make through Account::isPremium. The
    // two must agree, or a key could be granted and then swept away. Premium without an end date
    // lasts, and premium_until equal to now has ended.
    _retire("s.is_free = 0 AND k.user_id NOT IN (SELECT id FROM users WHERE tier = 'premium' "
            "AND (premium_until IS NULL OR premium_until > ?))",
            {now}, "paid server, account not premium");
}

// The condition is pasted into the SQL and uses the aliases k and s from keySelect. It must be
// fixed text, with values passed as bindings.
void KeyProvisioner::_retire(const QString& condition, const QVariantList& bindings,
                             const char* reason) {
    QSqlQuery rows = _db.exec(QString::fromLatin1(keySelect) + "WHERE " + condition, bindings);
    // All rows are collected before the first DELETE, so the table does not change while it is
    // being read.
    QList<StoredKey> expired;
    while (rows.next())
        expired.append(keyFromRow<StoredKey>(rows));
    for (const StoredKey& key : expired) {
        QString error;
        if (!_peers.removePeer(key.publicKey, error))
            qCWarning(lcKeyProvisioner).noquote()
                << "⚠️ cannot remove a retired peer:" << error;
        _db.exec("DELETE FROM wireguard_keys WHERE id = ?", {key.id});
        qCInfo(lcKeyProvisioner).noquote()
            << "⏹️ retired key on" << key.serverCode << "(" << reason << ")";
    }
}

// The configuration text includes the private and preshared keys, so the whole object is secret
// and must stay out of logs.
QJsonObject KeyProvisioner::_toJson(const StoredKey& key) {
    return {{"server_code", key.serverCode},
            {"protocol", "wireguard"},
            {"name", key.serverName},
            {"config_text", _configText(key)},
            {"created_at", isoUtc(key.createdAt)},
            {"expires_at", isoUtcOrNull(key.expiresAt)},
            {"revocation_pending", false},
            {"address", key.address},
            {"public_key", key.publicKey}};
}

QString KeyProvisioner::_configText(const StoredKey& key) const {
    // A server's own endpoint takes precedence over the backend's public one.
    const QString endpoint = key.serverEndpoint.isEmpty() ? _settings.endpoint : key.serverEndpoint;
    QString text;
    text += "[Interface]\n";
    text += "PrivateKey = " + key.privateKey + "\n";
    text += "Address = " + _addresses(key.address).join(QStringLiteral(", ")) + "\n";
    // Optional lines are left out when unset, because an empty value would not be valid in the
    // configuration.
    if (!_settings.dns.isEmpty())
        text += "DNS = " + _settings.dns + "\n";
    text += "\n[Peer]\n";
    text += "PublicKey = " + _peers.serverPublicKey() + "\n";
    text += "PresharedKey = " + key.presharedKey + "\n";
    text += "AllowedIPs = " + _settings.allowedIps + "\n";
    text += "Endpoint = " + endpoint + "\n";
    if (_settings.persistentKeepalive > 0)
        text += QStringLiteral("PersistentKeepalive = %1\n").arg(_settings.persistentKeepalive);
    return text;
}

// Serves both the peer on the interface and the client's configuration, so the two sides agree on
// the addresses.
QStringList KeyProvisioner::_addresses(const QString& ipv4Cidr) const {
    QStringList addresses{ipv4Cidr};
    if (_settings.ipv6 && !_settings.subnet6.isNull()) {
        const QHostAddress ipv4 = QHostAddress::parseSubnet(ipv4Cidr).first;
        addresses.append(AddressPool::ipv6Twin(ipv4, _settings.subnet, _settings.prefixLength,
                                               _settings.subnet6, _settings.prefixLength6)
                             .toString() +
                         "/128");
    }
    return addresses;
}
