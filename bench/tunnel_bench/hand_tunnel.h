#pragma once

#include <QProcess>
#include <QString>

// The baseline: a tunnel brought up by hand with the same engine, the way an administrator
// would - wireguard-go, wg setconf, an address, the link up and one route.
class HandTunnel {
public:
    static constexpr const char* interfaceName = "zelmora_hand";

    ~HandTunnel();
    bool up(const QByteArray& setconfText, const QString& address, const QString& route);
    void down();

private:
    QProcess engine;
};
