#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <memory>

class QSocketNotifier;

// Creates and removes the WireGuard interface: in the kernel where it offers WireGuard, else
// through a wireguard-go child that the service supervises. A userspace engine survives a crash
// of the service on purpose, so that a restarted service can adopt the tunnel.
class WireGuardEngine : public QObject {
    Q_OBJECT
public:
    enum class Kind { Kernel, Userspace };

    explicit WireGuardEngine(QString interfaceName, QObject* parent = nullptr);
    ~WireGuardEngine() override;

    // Empty when an engine and the wg tool are present, else what is missing.
    static QString missingTools();
    // Starts creating the interface; throws TunnelError. The caller may do other work before
    // waitUntilReady(), while a userspace engine starts.
    void start();
    // Throws TunnelError when the interface does not come up; destroy() then cleans up.
    void waitUntilReady();
    // Takes over an interface left by an earlier run of the service; an adopted userspace engine
    // is watched for its end like a child.
    void adopt(Kind kind, qint64 userspacePid);
    // Deletes the interface and waits for a userspace engine to end. Never throws.
    void destroy();

    bool interfaceExists() const;
    Kind kind() const { return _engineKind; }
    qint64 userspacePid() const { return _pid; }
    static QString kindName(Kind kind);

signals:
    // The userspace engine ended while the interface was meant to be up.
    void lost();

private:
    void startUserspace();
    void waitForUserspaceEnd();
    bool userspaceRunning() const;
    void watchAdopted();
    void unwatchAdopted();

    QString _interfaceName;
    Kind _engineKind = Kind::Kernel;
    qint64 _pid = 0;
    QPointer<QProcess> _child;
    int _adoptedDescriptor = -1; // a pidfd of an adopted userspace engine
    std::unique_ptr<QSocketNotifier> _adoptedWatch;
    bool _destroying = false;
    bool _ready = false;
    static inline bool _kernelRefused = false;
};
