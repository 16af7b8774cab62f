/*
 * Adds the removal of a leftover configuration file to the base service. initialize() deletes the
 * file once, then wraps the stage callback so that later stages delete it again before the caller
 * hears of them.
 */
#include "services/windows/windows_vpn_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWindowsVpnService, "WindowsVpnService")

QString WindowsVpnService::tempConfigPath() {
    // Adds a separator only where none is present: "C:/Temp" gains a backslash, while "C:/"
    // already ends in a slash and is left alone.
    QString path = QDir::tempPath();
    const QChar separator = QDir::separator();
    if (!path.endsWith(separator) && !path.endsWith(QLatin1Char('/')))
        path += separator;
    return path + interfaceName + QStringLiteral(".conf");
}

void WindowsVpnService::deleteTempConfig() {
    const QString path = tempConfigPath();
    const QFileInfo info(path);
    // exists() follows links; a dangling link is a leftover too.
    if (!info.exists() && !info.isSymLink())
        return;
    QFile file(path);
    if (file.remove())
        qCInfo(lcWindowsVpnService).noquote() << "🧹 deleted" << path;
    else
        qCWarning(lcWindowsVpnService).noquote()
            << "⚠️ could not delete" << path + ":" << file.errorString();
}

QCoro::Task<void> WindowsVpnService::initialize(StageCallback onStage, TrafficCallback onTraffic) {
    deleteTempConfig();
    // Owns the caller's callback and uses only the static deleteTempConfig(), so it needs no
    // pointer to this service. The file is deleted even when the callback is empty.
    StageCallback wrapped = [onStage = std::move(onStage)](VpnStage stage) {
        if (stage == VpnStage::connected || stage == VpnStage::disconnected ||
            stage == VpnStage::error)
            deleteTempConfig();
        if (onStage)
            onStage(stage);
    };
    // Started outside the co_await expression: GCC 12 mishandles the lifetime of temporaries
    // with destructors inside it.
    auto initialized = VpnService::initialize(std::move(wrapped), std::move(onTraffic));
    co_await std::move(initialized);
}
