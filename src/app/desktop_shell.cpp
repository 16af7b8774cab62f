/*
 * Builds the desktop helpers around the window and wires them to each other, so most of the
 * behaviour lies in the connections made in the constructor. Tray changes pass through one handler
 * that tells the window keeper, creates or reattaches the icon and runs two timers; both timers
 * end in the same test for a window nobody can reach. A wake and a returning network share one
 * tunnel re-check. Auth and VPN holders may be made before or after the shell, so it takes up
 * existing ones and listens for later ones.
 */
#include "app/desktop_shell.h"

#include "app/active_home.h"
#include "app/dns_settings_presenter.h"
#include "app/holder_provider.h"
#include "app/protection_monitor.h"
#include "app/protection_texts.h"
#include "app/settings_presenter.h"
#include "app/start_connector.h"
#include "app/tray_presenter.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/vpn/vpn_bloc.h"
#include "desktop/autostart_entry.h"
#include "desktop/desktop_notifier.h"
#include "desktop/desktop_settings.h"
#include "desktop/desktop_texts.h"
#include "desktop/network_watcher.h"
#include "desktop/sleep_watcher.h"
#include "desktop/tray_icon.h"
#include "desktop/tray_watcher.h"
#include "desktop/window_keeper.h"
#include "platform/app_lifecycle.h"
#include "platform/linux_tunnel_plugin.h"
#include "platform/preferences_store.h"
#include "platform/tunnel_plugin.h"
#include "services/server_preferences.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QWindow>

#include <QCoro/QCoroTask>

Q_LOGGING_CATEGORY(lcDesktopShell, "DesktopShell")

namespace {

using namespace std::chrono_literals;

// How long a hidden start waits for a panel that starts after the client, and how long a tray
// may be gone (a panel restarting) before a hidden window is shown again.
constexpr auto hiddenStartWait = 5s;
constexpr auto trayLossGrace = 3s;

// The plug-in comes as a QPointer held by the coroutine itself, so a null one ends it at once.
// Failures are caught here because the caller drops the task and nobody would see the exception.
QCoro::Task<void> askForRecheck(QPointer<TunnelPlugin> plugin) {
    if (!plugin)
        co_return;
    try {
        co_await plugin->recheck();
    } catch (...) {
        // The service's own checks still run; asking early is only a speed-up.
        qCWarning(lcDesktopShell).noquote()
            << "⚠️ tunnel re-check refused:" << errorText(std::current_exception());
    }
}

} // namespace

// Members are built in the order the header declares them. The settings must stay ahead of the
// notifier and the window keeper, which are given a reference to them. The store is not moved into
// the settings because the body below still needs it.
DesktopShell::DesktopShell(QWindow& window, HolderProvider& holders,
                           std::shared_ptr<PreferencesStore> store, QString program,
                           DesktopBuses buses, QObject* parent)
    : QObject(parent), _window(&window), _settings(std::make_unique<DesktopSettings>(store)),
      _autostart(std::make_unique<AutostartEntry>(std::move(program))),
      _notifier(std::make_unique<DesktopNotifier>(*_settings, buses.session)),
      _trayPresenter(std::make_unique<TrayPresenter>()),
      _keeper(std::make_unique<WindowKeeper>(window, *_settings)),
      _sleep(std::make_unique<SleepWatcher>(buses.system)),
      _network(std::make_unique<NetworkWatcher>()),
      _trayWatcher(std::make_unique<TrayWatcher>(buses.session)) {
    SettingsPresenter::install(_settings.get(), _autostart.get());
    DnsSettingsPresenter::install(store);

    // The cast gives null for any other plug-in, which then gets no LAN setting. A function is
    // passed instead of a value, so each call reads the setting as it is then.
    if (auto* linuxPlugin = qobject_cast<LinuxTunnelPlugin*>(TunnelPlugin::defaultInstance())) {
        DesktopSettings* settings = _settings.get();
        linuxPlugin->setAllowLan([settings] { return settings->allowLan(); });
    }

    _notifier->setWindowInFront(
        [this] { return _window && _window->isVisible() && _window->isActive(); });

    // The tray is looked for for as long as the client runs: the session may start the client
    // before its panel, and a panel may restart.
    connect(_trayWatcher.get(), &TrayWatcher::availableChanged, this,
            &DesktopShell::onTrayAvailable);
    _trayLossGrace.setSingleShot(true);
    _trayLossGrace.setInterval(trayLossGrace);
    connect(&_trayLossGrace, &QTimer::timeout, this, &DesktopShell::showIfUnreachable);
    _hiddenStartWait.setSingleShot(true);
    _hiddenStartWait.setInterval(hiddenStartWait);
    connect(&_hiddenStartWait, &QTimer::timeout, this, &DesktopShell::showIfUnreachable);
    // A tray that is already there is handled by a direct call, as the connection above reports
    // changes alone.
    if (_trayWatcher->available())
        onTrayAvailable(true);
    else
        qCInfo(lcDesktopShell) << "⚠️ no tray yet: closing the window quits until one appears";
    connect(_trayPresenter.get(), &TrayPresenter::windowRequested, _keeper.get(),
            &WindowKeeper::bringBack);
    connect(_keeper.get(), &WindowKeeper::hiddenToTray, this, [this](bool firstTime) {
        if (firstTime)
            _notifier->send({DesktopNotification::KeptInTray, DesktopTexts::keptInTrayTitle(),
                             DesktopTexts::keptInTrayBody()});
    });

    // A check that fails while connected is worth a word even with the window open on another
    // screen: the connection itself looks as good as before.
    connect(&ProtectionMonitor::instance(), &ProtectionMonitor::checkFailed, this,
            [this](const ProtectionCheckResult& check, const ProtectionStatus& status) {
                _notifier->send({DesktopNotification::ProtectionFailed,
                                 ProtectionTexts::incomplete(),
                                 ProtectionTexts::failedNotificationBody(check, status)});
            });

    connect(_sleep.get(), &SleepWatcher::woke, this, [this] {
        AppLifecycle::instance().reportWake();
        recheckTunnel();
    });
    // The first value is set by hand; after that the signal keeps it up to date.
    ActiveHome::instance().setNetworkOnline(_network->isOnline());
    connect(_network.get(), &NetworkWatcher::onlineChanged, this,
            [](bool online) { ActiveHome::instance().setNetworkOnline(online); });
    connect(_network.get(), &NetworkWatcher::returned, this, &DesktopShell::recheckTunnel);

    const QString lastServer =
        store->readText(ServerPreferences::selectedServerCodeKey).value_or(QString());
    // The setting and the last server are read once, here. The connector must exist before the
    // holders are taken up below, since followAuth() uses it without a null test.
    _startConnector = std::make_unique<StartConnector>(_settings->connectAtStart(), lastServer);

    // Both ways are needed: the signals cover holders made later, the lookups those made before
    // the shell.
    connect(&holders, &HolderProvider::authMade, this, &DesktopShell::followAuth);
    connect(&holders, &HolderProvider::vpnMade, this, &DesktopShell::followVpn);
    if (AuthBloc* auth = holders.existing<AuthBloc>())
        followAuth(auth);
    if (VpnBloc* vpn = holders.existing<VpnBloc>())
        followVpn(vpn);
}

// The presenters were given plain pointers to objects this shell owns. They are withdrawn here
// because the members are destroyed right after this body.
DesktopShell::~DesktopShell() {
    SettingsPresenter::install(nullptr, nullptr);
    DnsSettingsPresenter::install(nullptr);
}

// The answer is simply what was asked for; the missing tray matters for the timer alone. If a
// panel appears after 2 s, onTrayAvailable() stops the 5 s wait and the window stays hidden. If
// none has come by then, showIfUnreachable() shows it.
bool DesktopShell::startsHidden(bool hidden) {
    if (!hidden)
        return false;
    // Started with the session, perhaps before the panel: a tray that comes within the wait
    // keeps the window hidden; without one the window shows.
    if (!_trayWatcher->available())
        _hiddenStartWait.start();
    return true;
}

// The keeper is told first, so closing the window follows the new state at once. Showing a hidden
// window is put off instead: a panel back after 2 s stops the 3 s grace and the window does not
// pop up.
void DesktopShell::onTrayAvailable(bool available) {
    _keeper->setTrayPresent(available);
    if (!available) {
        _trayLossGrace.start();
        return;
    }
    _trayLossGrace.stop();
    _hiddenStartWait.stop();
    // The icon is made once, at the first tray, and kept through later losses. A returning tray
    // only reattaches it, so the connections below are not made twice.
    if (_tray) {
        _tray->reattach();
        return;
    }
    _tray = std::make_unique<TrayIcon>();
    connect(_tray.get(), &TrayIcon::toggleWindowRequested, _keeper.get(), &WindowKeeper::toggle);
    connect(_tray.get(), &TrayIcon::showWindowRequested, _keeper.get(), &WindowKeeper::bringBack);
    connect(_tray.get(), &TrayIcon::quitRequested, _keeper.get(), &WindowKeeper::quit);
    connect(_tray.get(), &TrayIcon::connectionRequested, _trayPresenter.get(),
            &TrayPresenter::useConnectionEntry);
    // The icon is the context object, so this connection ends with it and the lambda does not run
    // without an icon.
    connect(_trayPresenter.get(), &TrayPresenter::changed, _tray.get(),
            [this] { _tray->show(_trayPresenter->view()); });
    // Draws the present state, as changed() brings just the later ones.
    _tray->show(_trayPresenter->view());
}

// Ends both timers' waits. Everything is tested again here because the tray may have come, or the
// window been opened or destroyed, while a timer ran.
void DesktopShell::showIfUnreachable() {
    if (_trayWatcher->available() || !_window || _window->isVisible())
        return;
    qCInfo(lcDesktopShell) << "⚠️ no tray to bring the window back from: shown";
    _keeper->bringBack();
}

void DesktopShell::followAuth(AuthBloc* auth) {
    _notifier->followAuth(auth);
    _startConnector->followAuth(auth);
}

void DesktopShell::followVpn(VpnBloc* vpn) {
    _notifier->followVpn(vpn);
    _trayPresenter->setVpn(vpn);
}

void DesktopShell::recheckTunnel() {
    emit tunnelRecheckRequested();
    ProtectionMonitor::instance().refresh();
    // Not awaited: the coroutine goes on by itself and logs a refusal.
    askForRecheck(TunnelPlugin::defaultInstance());
}
