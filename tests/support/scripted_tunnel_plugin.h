#pragma once

#include "platform/tunnel_plugin.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

// A tunnel plug-in driven by the test: it answers from a script, records what it was asked to
// do and reports stages and traffic when told to. The one test double of the tunnel layer,
// standing in for a component that needs root and a WireGuard engine.
class ScriptedTunnelPlugin : public TunnelPlugin {
    Q_OBJECT
public:
    using TunnelPlugin::TunnelPlugin;

    struct Start {
        QString serverAddress;
        QString config;
        QString extensionId;
        QStringList dnsServers;
    };

    // --- script ---
    // An operation fails with TunnelPluginError(<text>) when its entry is set.
    std::optional<QString> failInitialize;
    std::optional<QString> failStart;
    std::optional<QString> failStop;
    std::optional<QString> failStage;
    // What currentStage() answers; reportStage() updates it, start and stop set it below.
    QString stage = QStringLiteral("disconnected");
    // The stage after a successful start / stop (reported only when listed below).
    QString stageAfterStart = QStringLiteral("connected");
    QString stageAfterStop = QStringLiteral("disconnected");
    // Reported, in order, while the operation is running (before it returns).
    QStringList reportsDuringStart;
    QStringList reportsDuringStop;
    // Held operations wait for releaseStart() / releaseStop().
    bool holdStart = false;
    bool holdStop = false;

    // What protectionReport() and leakSelfTest() answer; none: they fail as an older service's
    // unknown operation does (bad-request).
    std::optional<QJsonObject> report;
    std::optional<QJsonObject> selfTest;

    // --- record ---
    QList<QStringList> initializeCalls; // interface name, app group, display name
    QList<Start> starts;
    int stops = 0;
    int stageQueries = 0;
    int rechecks = 0;
    int reportQueries = 0;
    int selfTests = 0;

    // --- reports ---
    void reportStage(const QString& raw);
    void reportTraffic(qint64 totalDownload, qint64 totalUpload = 0, qint64 downloadSpeed = 0,
                       qint64 uploadSpeed = 0, QVariant duration = 0);
    void releaseStart() { emit startReleased(); }
    void releaseStop() { emit stopReleased(); }

    QCoro::Task<void> initialize(QString interfaceName, QString appGroup,
                                 QString displayName) override;
    QCoro::Task<void> startVpn(QString serverAddress, QString wgQuickConfig,
                               QString providerBundleIdentifier, QStringList dnsServers) override;
    QCoro::Task<void> stopVpn() override;
    QCoro::Task<QString> currentStage() override;
    QCoro::Task<void> recheck() override;
    QCoro::Task<QJsonObject> protectionReport() override;
    QCoro::Task<QJsonObject> leakSelfTest() override;

signals:
    void startReleased();
    void stopReleased();
};
