#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Puts client peers on the server's WireGuard interface, or pretends to when the backend runs
// without one (contract tests, development): the configuration is still complete and valid.
class PeerInstaller {
public:
    virtual ~PeerInstaller() = default;

    // The server's public key that clients put in their [Peer] section.
    virtual QString serverPublicKey() const = 0;
    // `addresses` are the peer's tunnel addresses in CIDR form (its allowed IPs on the server).
    virtual bool addPeer(const QString& publicKey, const QString& presharedKey,
                         const QStringList& addresses, QString& error) = 0;
    virtual bool removePeer(const QString& publicKey, QString& error) = 0;
};

// Without an interface: peers exist only in the database.
class DetachedPeerInstaller final : public PeerInstaller {
public:
    explicit DetachedPeerInstaller(QString serverPublicKey)
        : _serverPublicKey(std::move(serverPublicKey)) {}
    QString serverPublicKey() const override { return _serverPublicKey; }
    bool addPeer(const QString&, const QString&, const QStringList&, QString&) override {
        return true;
    }
    bool removePeer(const QString&, QString&) override { return true; }

private:
    QString _serverPublicKey;
};
