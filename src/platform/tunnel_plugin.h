#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <stdexcept>

// The WireGuard tunnel plug-in: the platform component that creates the interface, applies a
// wg-quick configuration and reports stages and traffic. VpnService is its only user.
//
// A plug-in failure. Its text (what()) is what the user reads; a failure made from a code
// (TunnelErrorMessages) reads the code's Arabic sentence and keeps the English detail for the
// log only.
class TunnelPluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    TunnelPluginError(const QString& code, const QString& detail);

    // Empty for a failure made from a text alone.
    const QString& code() const { return _code; }
    const QString& detail() const { return _detail; }

private:
    QString _code;
    QString _detail;
};

class TunnelPlugin : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Each operation fails with TunnelPluginError.
    virtual QCoro::Task<void> initialize(QString interfaceName, QString appGroup,
                                         QString displayName) = 0;
    // Completes when the start request is accepted, before any handshake. `dnsServers`: the
    // user's own DNS servers for this tunnel, canonical; empty when the user keeps the
    // configuration's.
    virtual QCoro::Task<void> startVpn(QString serverAddress, QString wgQuickConfig,
                                       QString providerBundleIdentifier,
                                       QStringList dnsServers) = 0;
    virtual QCoro::Task<void> stopVpn() = 0;
    // The raw name of the current stage ("connected", "disconnected", ...).
    virtual QCoro::Task<QString> currentStage() = 0;
    // Asks for the tunnel's health to be looked at now (after a wake or a network change)
    // rather than when its own checks next run. Plug-ins without such a check do nothing.
    virtual QCoro::Task<void> recheck();
    // The tunnel service's report of the protection in force (the wire's "report" object), and
    // the result of its leak self-test (its "selfTest" object). A plug-in or service that has
    // neither fails with the code bad-request, as a service fails an operation it does not know.
    virtual QCoro::Task<QJsonObject> protectionReport();
    virtual QCoro::Task<QJsonObject> leakSelfTest();

    // The platform's default instance, created on first use and kept for the process.
    static TunnelPlugin* defaultInstance();
    // Replaces the default instance (tests and platform wiring); takes ownership.
    static void setDefaultInstance(TunnelPlugin* plugin);

signals:
    // A stage report with the plug-in's raw stage name.
    void stageReported(const QString& rawName);
    // A traffic report with the keys totalDownload, totalUpload, downloadSpeed, uploadSpeed
    // and duration; values may be numbers or texts.
    void trafficReported(const QVariantMap& report);
    // A failure on one of the notification streams; the streams stay open.
    void streamError(const QString& stream, const QString& message);
    // The platform's tunnel service went away (false) or answers again (true). A plug-in
    // without such a service never emits it.
    void serviceAvailabilityChanged(bool available);
};
