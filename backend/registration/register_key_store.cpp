/*
 * Issues expiring registration keys and reports their state. The table holds only a digest of each
 * key, so the plain key exists solely in what issue returns. find hashes a presented key to look
 * it up and hands back the digest, which markUsed takes to spend the key.
 */
#include "registration/register_key_store.h"

#include "auth/secure_random.h"
#include "storage/database.h"
#include "util/time_text.h"

#include <QVariant>

RegisterKeyStore::Issued RegisterKeyStore::issue(const QString& telegramId,
                                                 const QString& firstName,
                                                 const QString& lastName) {
    const qint64 now = nowSeconds();
    Issued issued{SecureRandom::token(24), now + lifetime};
    // Expired rows go at each issue, used or not, so an old key turns from Expired to Unknown once
    // another is issued.
    _db.exec("DELETE FROM register_keys WHERE expires_at <= ?", {now});
    _db.exec("INSERT INTO register_keys(hash, telegram_id, first_name, last_name, created_at, "
             "expires_at) VALUES(?, ?, ?, ?, ?, ?)",
             {secretDigest(issued.key), telegramId, firstName, lastName, now, issued.expiresAt});
    return issued;
}

RegisterKeyStore::Lookup RegisterKeyStore::find(const QString& key) {
    const QString digest = secretDigest(key);
    QSqlQuery row = _db.exec(
        "SELECT telegram_id, expires_at, used_at FROM register_keys WHERE hash = ?", {digest});
    if (key.isEmpty() || !row.next())
        return {Status::Unknown, {}, {}};
    Lookup lookup{Status::Usable, digest, row.value(0).toString()};
    // Used takes precedence over Expired. A key counts as expired from the very second in
    // expires_at, the same bound the purge uses.
    if (!row.value(2).isNull())
        lookup.status = Status::Used;
    else if (nowSeconds() >= row.value(1).toLongLong())
        lookup.status = Status::Expired;
    return lookup;
}

void RegisterKeyStore::markUsed(const QString& digest) {
    _db.exec("UPDATE register_keys SET used_at = ? WHERE hash = ?", {nowSeconds(), digest});
}

QString RegisterKeyStore::randomTelegramId() {
    const QByteArray random = SecureRandom::bytes(8);
    quint64 number = 0;
    // The cast to quint8 matters where char is signed: a byte such as 0xFF would otherwise widen
    // to all ones and overwrite the bits gathered so far.
    for (char byte : random)
        number = (number << 8) | quint8(byte);
    // The remainder runs from 0 to 8999999999, so the result always has ten digits, from
    // 1000000000 to 9999999999.
    return QString::number(1000000000ULL + number % 9000000000ULL);
}
