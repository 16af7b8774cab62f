/*
 * Runs the wg tool as a child process to read an interface's public key and to set or remove peers
 * on it. An installer comes only from open(), which hands one out once the name, the program and
 * the interface's key have passed their checks. Adding and removing check their values first and
 * then go through _run, which blocks the calling thread and reports a failure as false plus an
 * error text.
 */
#include "wireguard/wg_peer_installer.h"

#include "wireguard/wireguard_keys.h"
#include "wireguard/wireguard_values.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <openssl/crypto.h>

Q_LOGGING_CATEGORY(lcWgPeerInstaller, "WgPeerInstaller")

namespace {
constexpr int timeoutMs = 10000;
}

std::unique_ptr<WgPeerInstaller> WgPeerInstaller::open(const QString& interfaceName,
                                                       QString& error) {
    if (!WireGuardValues::isInterfaceName(interfaceName)) {
        error = "not a valid interface name: " + interfaceName;
        return nullptr;
    }
    const QString program = QStandardPaths::findExecutable("wg");
    if (program.isEmpty()) {
        error = "the wg tool (wireguard-tools) is not installed";
        return nullptr;
    }
    // Built with an empty server key because _run needs an object to run on; the key is filled in
    // below, before the caller gets the installer.
    std::unique_ptr<WgPeerInstaller> installer(new WgPeerInstaller(program, interfaceName, {}));
    QByteArray output;
    if (!installer->_run({"show", interfaceName, "public-key"}, {}, output, error)) {
        error = "WireGuard interface " + interfaceName + " is not usable: " + error;
        return nullptr;
    }
    // The trim takes off the newline wg prints, which would otherwise stay in the key given to
    // clients. An interface without a private key makes wg print "(none)", which isKey refuses.
    installer->_serverPublicKey = QString::fromLatin1(output.trimmed());
    if (!WireGuardKeys::isKey(installer->_serverPublicKey)) {
        error = "interface " + interfaceName + " has no private key set";
        return nullptr;
    }
    qCInfo(lcWgPeerInstaller).noquote() << "✅ using WireGuard interface" << interfaceName;
    return installer;
}

WgPeerInstaller::WgPeerInstaller(QString program, QString interfaceName, QString serverPublicKey)
    : _program(std::move(program)), _interface(std::move(interfaceName)),
      _serverPublicKey(std::move(serverPublicKey)) {}

bool WgPeerInstaller::addPeer(const QString& publicKey, const QString& presharedKey,
                              const QStringList& addresses, QString& error) {
    // The explicit empty check is needed because all_of is true for an empty list.
    if (!WireGuardKeys::isKey(publicKey) || !WireGuardKeys::isKey(presharedKey) ||
        addresses.isEmpty() ||
        !std::all_of(addresses.begin(), addresses.end(),
                     [](const QString& a) { return WireGuardValues::isCidr(a); })) {
        error = "refusing malformed peer values";
        return false;
    }
    QByteArray secret = presharedKey.toLatin1() + '\n';
    QByteArray output;
    // wg expects a file name after preshared-key, so /dev/stdin makes it read the secret from the
    // pipe that _run fills. The addresses must form one argument, hence the comma without a space.
    const bool ok = _run({"set", _interface, "peer", publicKey, "preshared-key", "/dev/stdin",
                          "allowed-ips", addresses.join(u',')},
                         secret, output, error);
    // Runs before the result is looked at, so the buffer is wiped after a failed call too.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    if (ok)
        qCInfo(lcWgPeerInstaller).noquote()
            << "✅ peer" << publicKey << "added as" << addresses.join(u' ');
    return ok;
}

bool WgPeerInstaller::removePeer(const QString& publicKey, QString& error) {
    if (!WireGuardKeys::isKey(publicKey)) {
        error = "refusing malformed public key";
        return false;
    }
    QByteArray output;
    const bool ok = _run({"set", _interface, "peer", publicKey, "remove"}, {}, output, error);
    if (ok)
        qCInfo(lcWgPeerInstaller).noquote() << "✅ peer" << publicKey << "removed";
    return ok;
}

bool WgPeerInstaller::_run(const QStringList& arguments, const QByteArray& input,
                           QByteArray& output, QString& error) const {
    QProcess process;
    process.setProgram(_program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        error = "cannot start wg: " + process.errorString();
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    // wg sees the end of its input only once this channel is closed; Qt first sends what is still
    // queued.
    process.closeWriteChannel();
    // Each wait has its own limit, so one call can block for about 10 s to start, 10 s to run and
    // 1 s after the kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        error = "wg " + arguments.value(0) + " timed out";
        return false;
    }
    output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is tested first. The
    // tool's error text is filled in last, so that a "%1" inside it is not taken for a
    // placeholder.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // wg's own messages name the interface and the problem, never key material.
        error =
            QStringLiteral("wg %1 failed (%2): %3")
                .arg(arguments.value(0))
                .arg(process.exitCode())
                .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(300));
        return false;
    }
    return true;
}
