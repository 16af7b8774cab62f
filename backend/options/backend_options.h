#pragma once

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
    QString databaseFile;
    qint64 accessLifetime = 1800;
    int kdfIterations = 0;      // 0: the hasher's default
    QString wireguardInterface; // empty: peers are not installed anywhere
    WireGuardSettings wireguard;
    QString botLink = QStringLiteral("https://t.me/ZelmoraVpnBot");
    QString seedFile; // "-": standard input
    bool seedDemo = false;
    bool seedOnly = false;
    bool devBot = true;

    // Parses the arguments; gives nothing and fills `error` when they are unusable.
    static std::optional<BackendOptions> parse(const QStringList& arguments, QString& error);
};
