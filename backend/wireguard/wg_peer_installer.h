#pragma once

#include "wireguard/peer_installer.h"

#include <QStringList>

#include <memory>

// Drives a real WireGuard interface through `wg`. Pre-shared keys go through the tool's stdin,
// never its arguments; public keys and addresses on the command line are not secret.
class WgPeerInstaller final : public PeerInstaller {
public:
    // Checks that `wg` exists and the interface answers; gives nothing and an error otherwise.
    static std::unique_ptr<WgPeerInstaller> open(const QString& interfaceName, QString& error);

    QString serverPublicKey() const override { return _serverPublicKey; }
    bool addPeer(const QString& publicKey, const QString& presharedKey,
                 const QStringList& addresses, QString& error) override;
    bool removePeer(const QString& publicKey, QString& error) override;

private:
    WgPeerInstaller(QString program, QString interfaceName, QString serverPublicKey);
    // Runs `wg <arguments>` with `input` on stdin; the output on success.
    bool _run(const QStringList& arguments, const QByteArray& input, QByteArray& output,
              QString& error) const;

    QString _program;
    QString _interface;
    QString _serverPublicKey;
};
