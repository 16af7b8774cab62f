/*
 * Plays back scripted tunnel operations as QCoro coroutines. Start and stop are recorded or
 * counted first, then wait on a release signal if held, then throw if a failure is scripted, and
 * last emit the listed stage reports and settle on the final stage. Stage queries read the same
 * `stage` string that reports and operations write. The script fields are read when the coroutine
 * reaches them, so a test can still change the outcome while an operation is held.
 */
#include "scripted_tunnel_plugin.h"

#include "utils/async/signal_awaiter.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QPointer>

void ScriptedTunnelPlugin::reportStage(const QString& raw) {
    stage = raw;
    emit stageReported(raw);
}

void ScriptedTunnelPlugin::reportTraffic(qint64 totalDownload, qint64 totalUpload,
                                         qint64 downloadSpeed, qint64 uploadSpeed,
                                         QVariant duration) {
    emit trafficReported({{QStringLiteral("totalDownload"), totalDownload},
                          {QStringLiteral("totalUpload"), totalUpload},
                          {QStringLiteral("downloadSpeed"), downloadSpeed},
                          {QStringLiteral("uploadSpeed"), uploadSpeed},
                          {QStringLiteral("duration"), duration}});
}

QCoro::Task<void> ScriptedTunnelPlugin::initialize(QString interfaceName, QString appGroup,
                                                   QString displayName) {
    // Recorded before the failure check, so a call that throws is in the list too.
    initializeCalls.append({interfaceName, appGroup, displayName});
    if (failInitialize)
        throw TunnelPluginError(failInitialize->toStdString());
    co_return;
}

QCoro::Task<void> ScriptedTunnelPlugin::startVpn(QString serverAddress, QString wgQuickConfig,
                                                 QString providerBundleIdentifier,
                                                 QStringList dnsServers) {
    starts.append({serverAddress, wgQuickConfig, providerBundleIdentifier, dnsServers});
    // The plug-in may be destroyed while the coroutine waits for its release. Members must not be
    // read after the wait until this guard has been checked.
    QPointer self(this);
    if (holdStart)
        co_await signalOnce(this, &ScriptedTunnelPlugin::startReleased);
    if (!self)
        co_return;
    if (failStart)
        throw TunnelPluginError(failStart->toStdString());
    for (const QString& raw : reportsDuringStart)
        reportStage(raw);
    // Set after the reports, because reportStage() overwrites `stage`. With reports "a", "b" and a
    // final "connected", listeners hear "a" and "b", but currentStage() then answers "connected".
    stage = stageAfterStart;
}

QCoro::Task<void> ScriptedTunnelPlugin::stopVpn() {
    ++stops;
    QPointer self(this);
    if (holdStop)
        co_await signalOnce(this, &ScriptedTunnelPlugin::stopReleased);
    if (!self)
        co_return;
    if (failStop)
        throw TunnelPluginError(failStop->toStdString());
    for (const QString& raw : reportsDuringStop)
        reportStage(raw);
    // As after a start, the final stage replaces the last reported one without a signal.
    stage = stageAfterStop;
}

QCoro::Task<QString> ScriptedTunnelPlugin::currentStage() {
    ++stageQueries;
    if (failStage)
        throw TunnelPluginError(failStage->toStdString());
    co_return stage;
}

QCoro::Task<void> ScriptedTunnelPlugin::recheck() {
    ++rechecks;
    co_return;
}

QCoro::Task<QJsonObject> ScriptedTunnelPlugin::protectionReport() {
    ++reportQueries;
    // The query is already counted here, so an unsupported report still shows in `reportQueries`.
    if (!report)
        throw TunnelPluginError(TunnelErrorMessages::badRequest,
                                QStringLiteral("unknown operation \"report\""));
    const QJsonObject answer = *report; // a copy: the script answers every time
    co_return answer;
}

QCoro::Task<QJsonObject> ScriptedTunnelPlugin::leakSelfTest() {
    ++selfTests;
    if (!selfTest)
        throw TunnelPluginError(TunnelErrorMessages::badRequest,
                                QStringLiteral("unknown operation \"selfTest\""));
    const QJsonObject answer = *selfTest;
    co_return answer;
}
