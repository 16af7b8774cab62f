/*
 * Keeps the selected server code and the active connection as text under separate keys of the
 * shared store, and reads the DNS choice through DnsChoice. The coroutines await nothing
 * themselves: each makes its store calls directly and then completes. A connection record makes a
 * round trip through compact JSON, and one that fails to parse or convert is deleted on reading.
 */
#include "services/server_preferences.h"

#include "services/dns_choice.h"

#include "utils/errors/error_text.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerPreferences, "ServerPreferences")

ServerPreferences::ServerPreferences(std::shared_ptr<PreferencesStore> store)
    : _store(std::move(store)) {}

QCoro::Task<std::optional<QString>> ServerPreferences::readSelectedCode() {
    co_return _store->readText(selectedServerCodeKey);
}

QCoro::Task<void> ServerPreferences::writeSelectedCode(QString code) {
    _store->writeText(selectedServerCodeKey, code);
    // With nothing awaited, this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<void> ServerPreferences::writeConnection(ActiveConnection connection) {
    _store->writeText(
        activeConnectionKey,
        QString::fromUtf8(QJsonDocument(connection.toJson()).toJson(QJsonDocument::Compact)));
    co_return;
}

QCoro::Task<std::optional<ActiveConnection>> ServerPreferences::readConnection() {
    // Read outside the try block, so an exception from the store reaches the caller and does not
    // delete the record.
    const std::optional<QString> text = _store->readText(activeConnectionKey);
    if (!text)
        co_return std::nullopt;
    try {
        QJsonParseError parsed;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parsed);
        // Valid JSON such as "[1]" parses without error, so the object check is needed too.
        if (parsed.error != QJsonParseError::NoError || !document.isObject())
            throw FormatException(QStringLiteral("active connection malformed"));
        co_return ActiveConnection::fromJson(document.object());
    } catch (...) {
        qCWarning(lcServerPreferences).noquote()
            << "⚠️ removing an unreadable active connection:"
            << errorText(std::current_exception());
    }
    // Reached only after a caught exception, because the try block otherwise returns.
    _store->remove(activeConnectionKey);
    co_return std::nullopt;
}

QCoro::Task<QStringList> ServerPreferences::readDnsServers() {
    co_return DnsChoice(_store).servers();
}

QCoro::Task<void> ServerPreferences::clearConnection() {
    _store->remove(activeConnectionKey);
    co_return;
}
