#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class AuthBloc;
class AutostartEntry;
class DesktopNotifier;
class DesktopSettings;
class HolderProvider;
class NetworkWatcher;
class PreferencesStore;
class QWindow;
class SleepWatcher;
class StartConnector;
class TrayIcon;
class TrayPresenter;
class TrayWatcher;
class VpnBloc;
class WindowKeeper;

// The buses the desktop side talks over; tests give their own.
struct DesktopBuses {
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = QDBusConnection::systemBus();
};

// The client's life on the desktop around its one window: the settings, the tray icon and its
// menu, closing to the tray, desktop notifications, connecting at start, and what a wake or a
// returning network set off (the connection and the session are checked at once and the tunnel
// service looks at the handshake now). It follows the shared state holders as they are made.
class DesktopShell : public QObject {
    Q_OBJECT
public:
    // `program` is what the autostart entry starts.
    DesktopShell(QWindow& window, HolderProvider& holders, std::shared_ptr<PreferencesStore> store,
                 QString program, DesktopBuses buses = {}, QObject* parent = nullptr);
    ~DesktopShell() override;

    // Whether the window starts hidden: when `hidden` was asked for. Without a tray yet the
    // window is shown after a short wait unless one appears.
    bool startsHidden(bool hidden);

    DesktopSettings& settings() const { return *_settings; }
    const AutostartEntry& autostart() const { return *_autostart; }
    DesktopNotifier& notifier() const { return *_notifier; }
    // Null until the desktop has had a tray.
    TrayIcon* tray() const { return _tray.get(); }
    TrayWatcher& trayWatcher() const { return *_trayWatcher; }
    TrayPresenter& trayPresenter() const { return *_trayPresenter; }
    WindowKeeper& windowKeeper() const { return *_keeper; }
    SleepWatcher& sleepWatcher() const { return *_sleep; }
    NetworkWatcher& networkWatcher() const { return *_network; }

signals:
    // A tunnel re-check was asked of the plug-in (after a wake or the network's return).
    void tunnelRecheckRequested();

private:
    // The root's shared holders, once made.
    void followAuth(AuthBloc* auth);
    void followVpn(VpnBloc* vpn);
    void onTrayAvailable(bool available);
    // A hidden window that no tray can bring back is shown.
    void showIfUnreachable();
    void recheckTunnel();

    QPointer<QWindow> _window;
    std::unique_ptr<DesktopSettings> _settings;
    std::unique_ptr<AutostartEntry> _autostart;
    std::unique_ptr<DesktopNotifier> _notifier;
    std::unique_ptr<TrayPresenter> _trayPresenter;
    std::unique_ptr<TrayIcon> _tray;
    std::unique_ptr<WindowKeeper> _keeper;
    std::unique_ptr<SleepWatcher> _sleep;
    std::unique_ptr<NetworkWatcher> _network;
    std::unique_ptr<StartConnector> _startConnector;
    std::unique_ptr<TrayWatcher> _trayWatcher;
    QTimer _hiddenStartWait;
    QTimer _trayLossGrace;
};
