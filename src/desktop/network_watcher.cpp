/*
 * Reduces the platform's reachability levels to online or offline and signals only the changes
 * between them. Without a backend it stays online for good and emits nothing.
 */
#include "desktop/network_watcher.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetworkWatcher, "NetworkWatcher")

NetworkWatcher::NetworkWatcher(QObject* parent) : QObject(parent) {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcNetworkWatcher) << "⚠️ no network information backend";
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            &NetworkWatcher::onReachability);
    // Nobody can be connected to the signals yet, so a start without a network is recorded
    // silently and the later return is still reported.
    onReachability(information->reachability());
}

void NetworkWatcher::onReachability(QNetworkInformation::Reachability reachability) {
    // Unknown says nothing either way; keep what we knew.
    if (reachability == QNetworkInformation::Reachability::Unknown)
        return;
    // Local and Site count as online too, so a move from Online to Site emits nothing.
    const bool online = reachability != QNetworkInformation::Reachability::Disconnected;
    if (online == _online)
        return;
    // Set before the signals, so slots that call isOnline() see the new value.
    _online = online;
    emit onlineChanged(online);
    if (online) {
        qCInfo(lcNetworkWatcher) << "✅ network back";
        emit returned();
    } else {
        qCInfo(lcNetworkWatcher) << "⚠️ network lost";
        emit lost();
    }
}
