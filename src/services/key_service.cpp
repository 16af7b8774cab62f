/*
 * Lists and provisions VPN keys through ApiClient, reusing an existing key where possible:
 * wireGuardKeyFor() searches the result of listKeys() and falls back to createKey(). Nothing is
 * cached, so each call asks the backend, and an exception from a request passes on to the caller.
 */
#include "services/key_service.h"

#include "constants.h"
#include "services/api_client.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKeyService, "KeyService")

KeyService::KeyService(std::shared_ptr<ApiClient> api, const Clock& clock)
    : _api(std::move(api)), _clock(clock) {}

QCoro::Task<QList<VpnKey>> KeyService::listKeys() {
    const ApiResponse response = co_await _api->get(ApiConstants::myKeys);
    QList<VpnKey> keys;
    for (const QJsonValue& element : response.dataAsList()) {
        // Elements that are not objects are skipped, so the list can be shorter than the answer.
        if (element.isObject())
            keys.append(VpnKey::fromJson(element.toObject()));
    }
    qCInfo(lcKeyService).noquote() << "✅" << keys.size() << "keys on account";
    co_return keys;
}

// Taken by value because a coroutine's reference parameter could dangle after the first wait.
QCoro::Task<VpnKey> KeyService::createKey(QString serverCode) {
    qCInfo(lcKeyService).noquote() << "🔑 provisioning wireguard key for" << serverCode;
    const ApiResponse response = co_await _api->put(ApiConstants::keyFor(serverCode));
    const VpnKey key = VpnKey::fromJson(response.dataAsMap());
    qCInfo(lcKeyService).noquote() << "✅ key provisioned:" << key.toString();
    co_return key;
}

QCoro::Task<VpnKey> KeyService::wireGuardKeyFor(QString serverCode) {
    const QList<VpnKey> keys = co_await listKeys();
    for (const VpnKey& key : keys) {
        // The first key that meets all the conditions wins; a server whose only key has expired
        // gets a createKey() call.
        if (key.serverCode == serverCode && key.isWireguard() && !key.revocationPending &&
            !key.isExpired(_clock)) {
            qCInfo(lcKeyService).noquote() << "♻️ reusing existing key:" << key.toString();
            co_return key;
        }
    }
    co_return co_await createKey(serverCode);
}
