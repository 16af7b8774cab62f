#pragma once

#include "http/connection_limits.h"
#include "wireguard/wireguard_settings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// Everything the command line sets. Every value is checked here, before anything starts.
struct BackendOptions {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8443;
    QString certificateFile;
    QString keyFile;
    QString databaseFile; // a file path or a postgresql:// address
    qint64 accessLifetime = 1800;
    int refreshGraceSeconds = 30;
    int maxSessions = 10; // per account
    int loginAttempts = 5;
    int loginAttemptsPerAddress = 20;
    int loginDelaySeconds = 1;  // the first wait after the free attempts; doubles up to 15 min
    int kdfWorkers = 0;         // 0: one per processor
    int kdfIterations = 0;      // 0: the hasher's default
    QString wireguardInterface; // empty: peers are not installed anywhere
    WireGuardSettings wireguard;
    ConnectionLimits limits;
    QString botLink = QStringLiteral("https://t.me/ZelmoraVpnBot");
    QString seedFile; // "-": standard input
    bool seedDemo = false;
    bool seedOnly = false;
    bool devBot = false; // the development stand-in for the Telegram bot

    // Parses the arguments; gives nothing and fills `error` when they are unusable.
    static std::optional<BackendOptions> parse(const QStringList& arguments, QString& error);
};
