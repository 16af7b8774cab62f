/*
 * Plays the desktop services that the application talks to over D-Bus. FakeDesktopServices
 * registers two objects on the session bus and lets a separate thread answer their calls, while
 * the test reads what they recorded, so the shared lists are guarded by a mutex in each object.
 * PrivateSystemBus starts a dbus-daemon, reads its address from its output and opens two
 * connections to it, one for the application and one for logind. Both constructors report failure
 * only through isReady(), which a test has to check first.
 */
#include "fake_desktop_services.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QMutexLocker>
#include <QObject>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

// Qt keeps connections in a process-wide table under these names. Names of their own keep a
// disconnect here from closing the application's default connections, but two live instances of
// one class would share an entry.
const QString watcherConnection = QStringLiteral("zelmora-test-desktop");
const QString appSystemConnection = QStringLiteral("zelmora-test-system-app");
const QString logindConnection = QStringLiteral("zelmora-test-system-logind");

} // namespace

// The slots and property reads run in the service thread when they come over the bus, while the
// test calls items() from its own thread.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&mutex);
        return registered;
    }

    mutable QMutex mutex;
    QStringList registered;

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        QMutexLocker lock(&mutex);
        // Kept as received, in order of arrival; an item that registers twice is listed twice.
        registered << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}
};

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    mutable QMutex mutex;
    QList<ReceivedNotification> received;
    // Starts at 1 because a replacesId of 0 means that nothing is replaced.
    uint nextId = 1;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(appIcon)
        Q_UNUSED(actions)
        Q_UNUSED(hints)
        Q_UNUSED(expireTimeout)
        QMutexLocker lock(&mutex);
        // A replacement is recorded as one more entry and leaves the earlier one in place, so a
        // test sees each update.
        received << ReceivedNotification{appName, replacesId, summary, body};
        // A first call with replacesId 0 returns 1, an update with replacesId 1 returns 1 again,
        // and the next new notification gets 2.
        return replacesId ? replacesId : nextId++;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // Qt D-Bus sends non-const reference parameters as output values after the return value, so
    // the reply carries four strings: name, vendor, version and specification version.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("zelmora-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    void CloseNotification(uint) {}
};

FakeDesktopServices::FakeDesktopServices()
    : _watcher(std::make_unique<FakeStatusNotifierWatcher>()),
      _server(std::make_unique<FakeNotificationServer>()) {
    _thread.start();
    // Done before the objects are registered, so that no call can reach them in the test's thread.
    _watcher->moveToThread(&_thread);
    _server->moveToThread(&_thread);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, watcherConnection);
    // Signals are not exported: nothing here needs them, and their relay would be made in the
    // wrong thread.
    const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;
    // The chain stops at the first failure, for instance when a real desktop already owns one of
    // the names. Each object is registered before its name, so a client that sees the name also
    // finds the object. Both names sit on this one connection.
    _ready =
        bus.isConnected() &&
        bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), _watcher.get(), all) &&
        bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), _server.get(), all) &&
        bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeDesktopServices::~FakeDesktopServices() {
    // The connection closes first so that no new calls come in; then the thread ends, and the
    // objects it served are deleted after that with the members. quit() only asks the loop to
    // stop, and destroying a QThread that still runs aborts the program.
    QDBusConnection::disconnectFromBus(watcherConnection);
    _thread.quit();
    _thread.wait();
}

QStringList FakeDesktopServices::registeredItems() const {
    return _watcher->items();
}

QList<ReceivedNotification> FakeDesktopServices::notifications() const {
    QMutexLocker lock(&_server->mutex);
    return _server->received;
}

void FakeDesktopServices::clearNotifications() {
    QMutexLocker lock(&_server->mutex);
    _server->received.clear();
}

PrivateSystemBus::PrivateSystemBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    // Without forking the daemon stays a direct child that the destructor can stop. It picks its
    // socket name itself under the temporary folder, so the address is known only once it prints
    // it to standard output.
    _daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    if (!_daemon.waitForStarted() || !_daemon.waitForReadyRead())
        return;
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    // Two connections make the two sides separate peers, so a signal from logind really travels
    // through the daemon to the application.
    QDBusConnection logind = QDBusConnection::connectToBus(_address, logindConnection);
    QDBusConnection app = QDBusConnection::connectToBus(_address, appSystemConnection);
    _ready = logind.isConnected() && app.isConnected() &&
             logind.registerService(QStringLiteral("org.freedesktop.login1"));
}

PrivateSystemBus::~PrivateSystemBus() {
    QDBusConnection::disconnectFromBus(logindConnection);
    QDBusConnection::disconnectFromBus(appSystemConnection);
    if (_daemon.state() != QProcess::NotRunning) {
        _daemon.terminate();
        if (!_daemon.waitForFinished())
            _daemon.kill();
    }
}

QDBusConnection PrivateSystemBus::applicationSide() const {
    // Looks up the connection opened by the constructor; when that never happened, the result is a
    // disconnected one.
    return QDBusConnection(appSystemConnection);
}

void PrivateSystemBus::prepareForSleep(bool goingToSleep) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    // send() does not wait for a receiver. The application's slot runs once its event loop does,
    // so a test has to process events before it checks the effect.
    QDBusConnection(logindConnection).send(signal);
}

#include "fake_desktop_services.moc"
