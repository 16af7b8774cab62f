#pragma once

#include "net_values.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct WgPeerConfig {
    QString publicKey;
    QString presharedKey; // empty when absent
    std::optional<NetValues::Endpoint> endpoint;
    QList<NetValues::IpPrefix> allowedIps; // networks, host bits cleared
    std::optional<int> persistentKeepalive;
};

// A wg-quick configuration after every value has been checked. Only what the tunnel needs is
// kept; hooks and SaveConfig are refused by the reader, so nothing here can run a command.
struct WgQuickConfig {
    enum class TableMode { Auto, Off, Fixed };

    WgQuickConfig() = default;
    WgQuickConfig(const WgQuickConfig&) = default;
    WgQuickConfig(WgQuickConfig&&) = default;
    WgQuickConfig& operator=(const WgQuickConfig&) = default;
    WgQuickConfig& operator=(WgQuickConfig&&) = default;
    // Overwrites the private and pre-shared keys.
    ~WgQuickConfig();

    QString privateKey;
    std::optional<int> listenPort;
    std::optional<quint32> fwMark;
    QList<NetValues::IpPrefix> addresses;
    QList<QHostAddress> dnsServers;
    QStringList dnsSearch;
    std::optional<int> mtu;
    TableMode tableMode = TableMode::Auto;
    quint32 table = 0; // the routing table for TableMode::Fixed
    QList<WgPeerConfig> peers;

    // What `wg setconf` reads on its standard input: WireGuard's own keys only, rebuilt from
    // the checked values. fwMark replaces the configuration's own mark when given.
    // The same for a userspace engine's control socket ("set=1", keys in hex), replacing every
    // peer the engine had; ends with the blank line that ends the request.
    QByteArray uapiSetText(std::optional<quint32> fwMark = std::nullopt) const;
    QByteArray setconfText(std::optional<quint32> fwMark = std::nullopt) const;
    // Every peer's AllowedIPs once, longest prefixes first.
    QList<NetValues::IpPrefix> routedPrefixes() const;
};

struct WgQuickParseResult {
    std::optional<WgQuickConfig> config;
    QString error; // set when config is empty
};

struct WgQuickReadOptions {
    // Table and FwMark steer the system's routing beyond the tunnel; only root may set them.
    bool routingKeys = true;
    // An address outside the private, shared and unique-local ranges would take every local
    // user's traffic to it onto the tunnel; only root may set one.
    bool anyAddress = true;
};

// The longest line of the tunnel's settings without secrets (RunningConfig::settingLines) that
// the tunnel record keeps. The reader refuses a configuration whose settings would not fit, so
// that every record written can be read back by a restarted service.
inline constexpr qsizetype maxSettingLineLength = 1024;

// Reads a wg-quick text. Any key that would run a command or write a file, any unknown key, any
// value that is not in its plain form and the kernel's own routing tables (253-255) are
// refused with an English message naming the line. No message quotes a key.
WgQuickParseResult parseWgQuickConfig(QStringView text, WgQuickReadOptions options = {});
