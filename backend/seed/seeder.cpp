/*
 * Turns a JSON seed into stored servers, accounts and mobile configuration, and builds a demo seed
 * of the same shape. Seeder::apply runs one transaction in a fixed order: servers, then accounts
 * through _applyAccount, then mobile_config; an error text returned on the way leaves the
 * transaction uncommitted, so nothing of the seed stays. Passwords are plain text only in the seed
 * object and are hashed on the way to the store. A caller that wants to show the demo accounts
 * must therefore pass the same demoSeed result to both apply and accountsLine, since a second call
 * draws other passwords.
 */
#include "seed/seeder.h"

#include "accounts/account_store.h"
#include "auth/password_hasher.h"
#include "auth/secure_random.h"
#include "mobile/mobile_config.h"
#include "registration/register_key_store.h"
#include "servers/server_catalogue.h"
#include "storage/database.h"
#include "util/time_text.h"
#include "wireguard/wireguard_values.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSeeder, "Seeder")

namespace {
// Reads an optional ISO time: absent or null gives none, bad text an error.
bool readTime(const QJsonObject& object, const char* key, std::optional<qint64>& out,
              QString& error) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    // A value that is not a string reads as empty text here, which parseIso refuses, so a number
    // such as 1700000000 ends in the error below. On failure out keeps its former value.
    const auto seconds = parseIso(value.toString());
    if (!value.isString() || !seconds) {
        error = QStringLiteral("%1 must be an ISO 8601 time or null").arg(QLatin1String(key));
        return false;
    }
    out = seconds;
    return true;
}

// Draws 16 random bytes and maps each to a character, giving four groups of four joined by
// hyphens, 19 characters in all. A draw without both a digit and a capital is thrown away whole
// and repeated.
QString randomPassword() {
    // 57 characters, without the easily confused I, O, l, 0 and 1.
    static const QString alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    for (;;) {
        const QByteArray random = SecureRandom::bytes(16);
        QString password;
        for (int i = 0; i < random.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                password += u'-';
            // The cast keeps bytes above 127 from becoming negative indexes: 0xFF counts as 255,
            // and 255 % 57 = 27 picks 'd'.
            password += alphabet.at(quint8(random[i]) % alphabet.size());
        }
        const bool digit =
            std::any_of(password.begin(), password.end(), [](QChar c) { return c.isDigit(); });
        const bool upper =
            std::any_of(password.begin(), password.end(), [](QChar c) { return c.isUpper(); });
        if (digit && upper)
            return password;
    }
}
} // namespace

QString Seeder::apply(const QJsonObject& seed) {
    // The destructor rolls back on each early return below, so servers already upserted vanish
    // when a later account is refused.
    Transaction transaction(_db);
    for (const QJsonValue& entry : seed.value("servers").toArray()) {
        QString error;
        const Server server = Server::fromSeed(entry.toObject(), error);
        // An empty endpoint is allowed and stands for the backend's public one; only a given one
        // has to pass the check.
        if (error.isEmpty() && !server.endpoint.isEmpty() &&
            !WireGuardValues::isEndpoint(server.endpoint))
            error = "endpoint must be host:port";
        if (!error.isEmpty())
            return "server " + server.code + ": " + error;
        _catalogue.upsert(server);
    }
    for (const QJsonValue& entry : seed.value("accounts").toArray()) {
        if (QString error = _applyAccount(entry.toObject()); !error.isEmpty())
            return error;
    }
    // Without this key the stored configuration is left alone; with it, the object must pass the
    // check before it is stored.
    if (seed.contains("mobile_config")) {
        const QJsonObject config = seed.value("mobile_config").toObject();
        if (QString error = MobileConfig::check(config); !error.isEmpty())
            return "mobile_config: " + error;
        MobileConfig::store(_db, config);
    }
    transaction.commit();
    // Logged after the commit, so the line never reports a seed that was rolled back. It counts
    // seed entries: two with the same code count as 2 but share one row.
    qCInfo(lcSeeder).noquote() << "✅ seeded" << seed.value("servers").toArray().size() << "servers,"
                               << seed.value("accounts").toArray().size() << "accounts";
    return {};
}

// Builds one Account from its seed entry, checks it and upserts it inside the transaction opened
// by apply. A returned text makes apply stop and roll back.
QString Seeder::_applyAccount(const QJsonObject& object) {
    Account account;
    account.username = object.value("username").toString().trimmed();
    const QString password = object.value("password").toString();
    if (account.username.isEmpty() || password.isEmpty())
        return "every account needs a username and a password";
    const QString where = "account " + account.username + ": ";
    account.passwordHash = _hasher.hash(password);
    account.firstName = object.value("first_name").toString();
    account.lastName = object.value("last_name").toString();
    account.phoneNumber = object.value("phone_number").toString();
    // Keeps just the digits of the number for the upsert, next to the text as written: "+1 (555)
    // 010" gives "1555010".
    QString phoneDigits;
    for (QChar c : std::as_const(account.phoneNumber)) {
        if (c.isDigit())
            phoneDigits += c;
    }
    // An absent telegram_id links the account to a made-up identity; null leaves it unlinked.
    const QJsonValue telegram = object.value("telegram_id");
    // The made-up identity is drawn anew on each run. A JSON number goes through qint64 because
    // formatting the double directly would turn 7123456789 into "7.12346e+09".
    if (telegram.isUndefined())
        account.telegramId = RegisterKeyStore::randomTelegramId();
    else if (telegram.isString() || telegram.isDouble())
        account.telegramId = telegram.isDouble() ? QString::number(qint64(telegram.toDouble()))
                                                 : telegram.toString();
    else if (!telegram.isNull())
        return where + "telegram_id must be text, a number or null";
    // A missing value, or one that is not a boolean, counts as active.
    account.active = object.value("active").toBool(true);
    // A missing tier means free, and case does not matter: "Premium" is stored as "premium".
    account.tier = object.value("tier").toString("free").toLower();
    if (account.tier != u"free" && account.tier != u"premium")
        return where + "tier must be free or premium";
    QString error;
    if (!readTime(object, "premium_until", account.premiumUntil, error) ||
        !readTime(object, "expires_at", account.expiresAt, error))
        return where + error;
    if (object.value("preferred_protocol").isString())
        account.preferredProtocol = object.value("preferred_protocol").toString();
    // A database failure becomes an error text naming the account, so apply handles it like a
    // malformed entry.
    try {
        _accounts.upsert(account, phoneDigits);
    } catch (const DatabaseError& failure) {
        return where + QString::fromUtf8(failure.what());
    }
    return {};
}

QJsonObject Seeder::demoSeed() {
    auto server = [](const char* code, const char* name, const char* location, const char* country,
                     const char* description, bool free, int order) {
        return QJsonObject{{"code", code},
                           {"name", QString::fromUtf8(name)},
                           {"location", QString::fromUtf8(location)},
                           {"country_code", country},
                           {"description", QString::fromUtf8(description)},
                           {"is_free_server", free},
                           {"supports_openvpn", false},
                           {"supports_wireguard", true},
                           {"sort_order", order}};
    };
    QJsonArray servers{
        server("nl-ams-1", "أمستردام", "هولندا", "NL", "سيرفر مجاني", true, 1),
        server("de-fra-1", "فرانكفورت", "ألمانيا", "DE", "سيرفر مجاني", true, 2),
        server("us-nyc-1", "نيويورك", "الولايات المتحدة", "US", "سيرفر مدفوع سريع", false, 3),
        server("sg-sin-1", "سنغافورة", "سنغافورة", "SG", "سيرفر مدفوع سريع", false, 4),
    };
    QJsonObject ovpnOnly = server("fr-par-1", "باريس", "فرنسا", "FR", "OpenVPN فقط", true, 5);
    // The helper marks its servers as WireGuard only; swapping both flags makes this the one entry
    // that a listing for WireGuard leaves out.
    ovpnOnly["supports_openvpn"] = true;
    ovpnOnly["supports_wireguard"] = false;
    servers.append(ovpnOnly);

    const QString freePassword = randomPassword();
    const QString premiumPassword = randomPassword();
    // Premium runs 365 days from the moment the seed is built, not from when it is applied.
    const qint64 inAYear = nowSeconds() + 365LL * 24 * 3600;
    // Neither account has a telegram_id, so _applyAccount links both to made-up identities.
    QJsonArray accounts{
        QJsonObject{{"username", "demo_free"},
                    {"password", freePassword},
                    {"first_name", "Demo"},
                    {"last_name", "Free"},
                    {"tier", "free"}},
        QJsonObject{{"username", "demo_premium"},
                    {"password", premiumPassword},
                    {"first_name", "Demo"},
                    {"last_name", "Premium"},
                    {"tier", "premium"},
                    {"premium_until", isoUtc(inAYear)}},
    };
    return {{"servers", servers}, {"accounts", accounts}};
}

QJsonObject Seeder::accountsLine(const QJsonObject& seed) {
    QJsonArray accounts;
    for (const QJsonValue& value : seed.value("accounts").toArray()) {
        const QJsonObject account = value.toObject();
        QJsonObject shown;
        // Copies only these fields, so names and phone numbers stay out of the line. A missing one
        // is skipped rather than written as null: demo_free has no premium_until.
        for (const char* key : {"username", "password", "tier", "premium_until"}) {
            if (account.contains(key))
                shown.insert(key, account.value(key));
        }
        accounts.append(shown);
    }
    return {{"demo_accounts", accounts}};
}
