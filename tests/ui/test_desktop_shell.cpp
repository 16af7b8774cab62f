/*
 * Drives a real DesktopShell from both ends: states are published into scripted holders through
 * the view harness, and the effects are read back as D-Bus replies, received notifications, window
 * visibility, signal counts or stored preferences. The helpers at the end of the class build the
 * harness first and the shell on its window, and wait for the tray item before a test goes on.
 * Calls to the tray travel over a second bus connection while the event loop keeps running,
 * because the application that answers lives in this same process. Preferences that a start must
 * obey are written before the shell is built, and the shell is torn down before the window, the
 * buses and the plugins it uses.
 */
#include "app/desktop_shell.h"
#include "app/holder_provider.h"
#include "app/protection_monitor.h"
#include "app/protection_texts.h"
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
#include "fake_clock.h"
#include "fake_desktop_services.h"
#include "memory_secure_store.h"
#include "platform/preferences_store.h"
#include "protection_samples.h"
#include "screen_states.h"
#include "scripted_tunnel_plugin.h"
#include "services/api_client.h"
#include "services/http/interceptor.h"
#include "services/key_service.h"
#include "services/server_preferences.h"
#include "services/session_refresh_scheduler.h"
#include "services/windows/windows_vpn_service.h"
#include "task_runner.h"
#include "view_harness.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace ScreenStates;
using namespace std::chrono_literals;

namespace {

// One visible row of the tray menu as it was read from the bus. The id is what clickTrayEntry()
// sends back, so it is valid for the menu of the shell it was read from. A default entry has id 0,
// which is the menu's root and not a row.
struct MenuEntry {
    int id = 0;
    QString label;
    bool enabled = true;
};

// Asking for a connection by a name that is already open returns that same connection, so the
// calls made through client() share one. It is separate from the application's own session
// connection, so the calls reach the tray from outside as a panel's would.
const QString clientConnection = QStringLiteral("zelmora-test-client");

QDBusConnection client() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientConnection);
}

// Calls into the application from the test's own connection without blocking its event loop,
// which is what answers.
QDBusMessage callAndWait(const QDBusMessage& message) {
    QDBusPendingCall pending = client().asyncCall(message);
    // Bounds the loop below, so an application that does not answer makes the test fail after 15
    // seconds instead of hanging it.
    QDeadlineTimer deadline(15s);
    while (!pending.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // If the deadline passed first, this is a message of invalid type and not a reply; trayMenu()
    // checks the type for that reason.
    return pending.reply();
}

// Flattens one layout node and its descendants into a list, parents before children. The argument
// is a cursor over the message, so the reads must follow the wire order of id, properties,
// children, and each begin needs its matching end.
QList<MenuEntry> readMenu(const QDBusArgument& argument) {
    QList<MenuEntry> entries;
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    // The root, separators and hidden entries are left out. A property that is absent has its
    // default value, so a missing "visible" or "enabled" counts as true. The children are read
    // even when their parent is skipped, as the cursor has to move past them.
    if (id != 0 && properties.value("type").toString() != u"separator" &&
        properties.value("visible", true).toBool())
        entries << MenuEntry{id, properties.value("label").toString(),
                             properties.value("enabled", true).toBool()};
    argument.beginArray();
    while (!argument.atEnd()) {
        // Children arrive wrapped in a variant, each holding another structure of the same shape,
        // which is why the function can call itself on the content.
        QDBusVariant child;
        argument >> child;
        entries << readMenu(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    return entries;
}

// The code is de-1 whatever the name, so a state built from this matches the free server that the
// test rows select.
ServerInfo serverNamed(const QString& name) {
    ServerInfo server;
    server.code = QStringLiteral("de-1");
    server.name = name;
    return server;
}

// Starts from the shared connected sample and replaces just the server, so the name can be looked
// for in the tooltip and in the notification body.
VpnState connectedTo(const QString& name) {
    VpnConnected state = vpnConnected(62s, qint64(1.2 * mib), 300 * kib);
    state.server = serverNamed(name);
    return state;
}

// Lets test rows carry session states as strings in a QStringList column. A name that matches none
// of the three gives AuthUnknown and no error, so a typing mistake in a row shows up as missing
// notifications.
AuthState authState(const QString& kind) {
    if (kind == u"AuthAuthenticated")
        return AuthAuthenticated{};
    if (kind == u"AuthLoggingOut")
        return AuthLoggingOut{};
    // Both branches are converted to AuthState because a conditional expression needs one common
    // type.
    return kind == u"AuthUnauthenticated" ? AuthState(AuthUnauthenticated{})
                                          : AuthState(AuthUnknown{});
}

VpnState connectingTo(VpnStage stage) {
    return VpnConnecting{serverNamed(QStringLiteral("Frankfurt 1")), stage};
}

} // namespace

// The client on a desktop: its tray item registered with a StatusNotifierWatcher and its menu
// read and used over D-Bus, closing to the tray, notifications received by a notification
// server, wake from sleep announced by a logind the test plays on a bus of its own, connecting
// at start, and the settings screen. Everything goes over real buses; the state holders behind
// the window are scripted, except in the wake test, which drives the real connection holder
// and session scheduler.
class TestDesktopShell : public QObject {
    Q_OBJECT
private slots:
    // The session services come up first, because the last check asks the session bus for a tray
    // watcher. A failed check here makes Qt Test skip all the test functions, so they can take
    // both buses for granted.
    void initTestCase() {
        _desktop = std::make_unique<FakeDesktopServices>();
        QVERIFY(_desktop->isReady());
        _system = std::make_unique<PrivateSystemBus>();
        QVERIFY(_system->isReady());
        // The tests hide and close the one window over and over; by default Qt would quit the
        // application when the last window closes.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(TrayWatcher(QDBusConnection::sessionBus()).available());
    }
    // Runs before each row of each test. The old files are deleted before the store is opened on
    // the path, so every row begins with default settings. The autostart file is removed
    // separately because its existence is itself the stored value of start_with_session.
    void init() {
        QFile::remove(prefsPath());
        QFile::remove(AutostartEntry::filePath());
        _desktop->clearNotifications();
        _store = std::make_shared<PreferencesStore>(prefsPath());
    }
    // The shell was built on the harness's window, so it has to go first; the order is the reverse
    // of start(). Tests that have already reset either pointer lose nothing by the second reset.
    void cleanup() {
        _shell.reset();
        _ui.reset();
    }
    // By now cleanup() has destroyed the last shell, which was using connections to both buses.
    void cleanupTestCase() {
        _system.reset();
        _desktop.reset();
    }

    // The item registers with the watcher; its menu's connection entry follows the home
    // button's rules and does what the button would.
    void trayMenuFollowsTheState_data() {
        QTest::addColumn<VpnState>("vpn");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<TrayView::Icon>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // The request expected after clicking the connection entry. Empty means that the click
        // must cause none, which is the case in the rows where the entry is disabled.
        QTest::addColumn<QString>("call");
        QTest::newRow("disconnected, free server")
            << VpnState(VpnDisconnected{}) << "de-1" << TrayView::Disconnected
            << DesktopTexts::connectTo().arg("Frankfurt 1") << true << "connect:de-1";
        QTest::newRow("connected") << connectedTo("Frankfurt 1") << "de-1" << TrayView::Connected
                                   << DesktopTexts::disconnect() << true << "disconnect";
        QTest::newRow("blocked") << VpnState(VpnBlocked{}) << "de-1" << TrayView::Error
                                 << DesktopTexts::disconnect() << true << "disconnect";
        QTest::newRow("connecting") << connectingTo(VpnStage::connecting) << "de-1"
                                    << TrayView::Connecting << "جاري الاتصال..." << false << "";
        // The sample catalogue contains nl-1 but as a locked server, so the entry names it and
        // stays disabled. The next row selects nothing, which gives a label without a server name.
        QTest::newRow("locked server")
            << VpnState(VpnDisconnected{}) << "nl-1" << TrayView::Disconnected
            << DesktopTexts::lockedServer().arg("Amsterdam Pro") << false << "";
        QTest::newRow("no server") << VpnState(VpnDisconnected{}) << "" << TrayView::Disconnected
                                   << QStringLiteral("اختر سيرفراً أولاً") << false << "";
    }
    // Publishes the row's server list and connection state, waits for the icon to follow, and then
    // compares the menu as a panel would read it over the bus.
    void trayMenuFollowsTheState() {
        QFETCH(VpnState, vpn);
        QFETCH(QString, selected);
        QFETCH(TrayView::Icon, icon);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QFETCH(QString, call);
        startSignedIn();
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), selected, false));
        _ui->publish(_ui->vpn(), vpn);
        QTRY_COMPARE(_shell->tray()->view().icon, icon);

        QList<MenuEntry> menu;
        // Each try fetches the whole layout again, since the menu may still be updating. The size
        // is tested first so that at(1) is not reached on an empty list, which is what trayMenu()
        // returns when the call fails.
        QTRY_VERIFY((menu = trayMenu()).size() == 3 && menu.at(1).label == label);
        QCOMPARE(menu.at(0).label, DesktopTexts::showWindow());
        QCOMPARE(menu.at(1).enabled, enabled);
        QCOMPARE(menu.at(2).label, DesktopTexts::quit());
        if (std::holds_alternative<VpnConnected>(vpn))
            QVERIFY(_shell->tray()->view().toolTip.contains("Frankfurt 1"));

        // Drops whatever was requested up to here, so the list compared below holds the effect of
        // the click alone.
        _ui->clearVpnRequests();
        // The click is answered once the application has handled it.
        clickTrayEntry(menu.at(1).id);
        // An expected empty list matches at the first try, so this proves something only because
        // clickTrayEntry() has waited for the reply.
        QTRY_COMPARE(_ui->vpnRequests(), call.isEmpty() ? QStringList{} : QStringList{call});
    }

    // Signed out, the connection entry says that signing in comes first and brings the window
    // back to do it; no connection holder is even made.
    void trayMenuWhileSignedOut() {
        start();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_COMPARE(_ui->rootScreen(), RootGateModel::Welcome);
        QWindow* window = _ui->window();
        // Hidden first, so that the window being visible later can only be the work of the click.
        window->hide();
        QList<MenuEntry> menu;
        QTRY_VERIFY((menu = trayMenu()).size() == 3 &&
                    menu.at(1).label == DesktopTexts::signInToConnect());
        QVERIFY(menu.at(1).enabled);
        clickTrayEntry(menu.at(1).id);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!_ui->vpn());
    }

    // A left click hides a shown window and brings a hidden one back; "show" brings it back.
    void trayClicksShowAndHide() {
        startSignedIn();
        QWindow* window = _ui->window();
        QVERIFY(window->isVisible());
        activateTray();
        QTRY_VERIFY(!window->isVisible());
        activateTray();
        QTRY_VERIFY(window->isVisible());
        window->hide();
        // value(0) yields a default entry when the menu could not be read. The click then goes to
        // id 0 and the wait below fails, where at(0) would abort the whole run.
        clickTrayEntry(trayMenu().value(0).id);
        QTRY_VERIFY(window->isVisible());
    }

    // Closing hides the window into the tray (a notification the very first time) unless the
    // setting says closing quits; quitting, from the menu or Ctrl+Q, leaves the tunnel alone.
    void closeAndQuit_data() {
        QTest::addColumn<bool>("closeQuits");
        QTest::newRow("closing hides") << false;
        QTest::newRow("closing quits") << true;
    }
    void closeAndQuit() {
        QFETCH(bool, closeQuits);
        // Stored before startSignedIn(), so the shell finds the setting in place when it is built.
        _store->writeText("close_quits", closeQuits ? "true" : "false");
        startSignedIn();
        _ui->publish(_ui->vpn(), connectedTo("Frankfurt 1"));
        // Both spies are attached before the first close, because a spy records only what is
        // emitted during its lifetime.
        QSignalSpy quitting(&_shell->windowKeeper(), &WindowKeeper::quitting);
        QSignalSpy hidden(&_shell->windowKeeper(), &WindowKeeper::hiddenToTray);
        QWindow* window = _ui->window();

        window->close();
        QTRY_VERIFY(!window->isVisible());
        if (closeQuits) {
            QCOMPARE(hidden.size(), 0);
        } else {
            QCOMPARE(hidden.size(), 1);
            QTRY_COMPARE(_desktop->notifications().size(), 1);
            QCOMPARE(_desktop->notifications().at(0).title, DesktopTexts::keptInTrayTitle());
            QCOMPARE(_desktop->notifications().at(0).appName, QStringLiteral("Zelmora VPN"));
            _shell->windowKeeper().bringBack();
            QTRY_VERIFY(window->isVisible());
            // Made after the first notification has been sent and received, so it counts just what
            // the second close causes, and that must be nothing.
            QSignalSpy sent(&_shell->notifier(), &DesktopNotifier::sent);
            window->close();
            QTRY_COMPARE(hidden.size(), 2);
            // The signal's argument tells whether this was the first time; the second hide reports
            // false.
            QCOMPARE(hidden.at(1).at(0).toBool(), false);
            QCOMPARE(sent.size(), 0);
        }
        // In both rows the close itself has not emitted this signal. The counts below therefore
        // belong to the explicit ways of quitting alone.
        QCOMPARE(quitting.size(), 0);

        _shell->windowKeeper().bringBack();
        QTRY_VERIFY(window->isVisible());
        // Activation is a request that the window system answers later, so the key is sent only
        // after the window has become active.
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(quitting.size(), 1);
        // The third entry is the one for quitting. The count going from 1 to 2 shows that the
        // shortcut and the menu end in the same signal, and that the signal alone does not end
        // this process.
        clickTrayEntry(trayMenu().value(2).id);
        QTRY_COMPARE(quitting.size(), 2);
        QVERIFY(!_ui->vpnRequests().contains("disconnect"));
    }

    // Each fact of the connection and the session as the notification server receives it; none
    // while the window is in front, none with notifications off.
    void notifications_data() {
        QTest::addColumn<QList<VpnState>>("vpnStates");
        QTest::addColumn<QStringList>("authKinds");
        // Settings to store before the start. A plain name is turned on; a name with a leading !
        // is turned off, so "!notifications" stores notifications as false.
        QTest::addColumn<QStringList>("settingsOn");
        QTest::addColumn<bool>("windowInFront");
        QTest::addColumn<QStringList>("titles");
        const VpnState connecting = connectingTo(VpnStage::connecting);
        const VpnState connected = connectedTo("Frankfurt 1");
        const VpnState disconnected = VpnState(VpnDisconnected{});
        const VpnState reconnect = connectingTo(VpnStage::reconnect);
        // The disconnecting state in the middle is what marks a disconnect as the user's own.
        // Going from connected straight to disconnected, as in the "lost" row, counts as a lost
        // connection and is reported without any setting.
        const QList<VpnState> userDisconnect{connecting, connected, VpnState(VpnDisconnecting{}),
                                             disconnected};
        QTest::newRow("connected") << QList{connecting, connected} << QStringList{} << QStringList{}
                                   << false << QStringList{DesktopTexts::connected()};
        QTest::newRow("user disconnect, off by default")
            << userDisconnect << QStringList{} << QStringList{} << false
            << QStringList{DesktopTexts::connected()};
        QTest::newRow("user disconnect, turned on")
            << userDisconnect << QStringList{} << QStringList{"notify_user_disconnect"} << false
            << QStringList{DesktopTexts::connected(), DesktopTexts::disconnectedTitle()};
        QTest::newRow("lost") << QList{connecting, connected, disconnected} << QStringList{}
                              << QStringList{} << false
                              << QStringList{DesktopTexts::connected(), DesktopTexts::lostTitle()};
        // Traced through: the first connected state gives the connected title, the reconnect stage
        // gives the reconnecting title, and the second connected state gives the reconnected title
        // because it follows a reconnect.
        QTest::newRow("reconnecting and reconnected")
            << QList{connecting, connected, reconnect, connected} << QStringList{} << QStringList{}
            << false
            << QStringList{DesktopTexts::connected(), DesktopTexts::reconnecting(),
                           DesktopTexts::reconnectedTitle()};
        QTest::newRow("session ended")
            << QList<VpnState>{} << QStringList{"AuthUnauthenticated"} << QStringList{} << false
            << QStringList{DesktopTexts::sessionEndedTitle()};
        QTest::newRow("window in front shows it already")
            << QList{connecting, connected, disconnected} << QStringList{"AuthUnauthenticated"}
            << QStringList{} << true << QStringList{};
        QTest::newRow("notifications off")
            << QList{connecting, connected, disconnected} << QStringList{"AuthUnauthenticated"}
            << QStringList{"!notifications"} << false << QStringList{};
    }
    // Plays the connection states and then the session states, and compares the titles that
    // arrived in order. A surplus notification fails the row just as a missing one does.
    void notifications() {
        QFETCH(QList<VpnState>, vpnStates);
        QFETCH(QStringList, authKinds);
        QFETCH(QStringList, settingsOn);
        QFETCH(bool, windowInFront);
        QFETCH(QStringList, titles);
        for (const QString& setting : settingsOn) {
            // mid(1) strips the mark, leaving the bare key of the setting.
            const bool off = setting.startsWith('!');
            _store->writeText(off ? setting.mid(1) : setting, off ? "false" : "true");
        }
        startSignedIn();
        // A known disconnected state before the sequence starts, so the first state of a row is a
        // change from it.
        _ui->publish(_ui->vpn(), VpnState(VpnDisconnected{}));
        QWindow* window = _ui->window();
        // The shell stays quiet while its window is in front, so rows that expect notifications
        // need it hidden and the other case needs it truly active.
        if (windowInFront) {
            window->requestActivate();
            QTRY_VERIFY(window->isActive());
        } else {
            window->hide();
        }
        // Each publication waits until the server has answered what was sent, as states a second
        // or more apart do in use (the next notification replaces the one answered before it).
        DesktopNotifier& notifier = _shell->notifier();
        for (const VpnState& state : vpnStates) {
            _ui->publish(_ui->vpn(), state);
            QTRY_VERIFY(notifier.isIdle());
        }
        for (const QString& kind : authKinds) {
            _ui->publish(_ui->auth(), authState(kind));
            QTRY_VERIFY(notifier.isIdle());
        }
        QStringList received;
        for (const ReceivedNotification& notification : _desktop->notifications()) {
            received << notification.title;
            QVERIFY(!notification.body.isEmpty());
        }
        QCOMPARE(received, titles);
        // value(0) is an empty string in rows that expect nothing, so at(0) below is not evaluated
        // on an empty list.
        if (titles.value(0) == DesktopTexts::connected())
            QVERIFY(_desktop->notifications().at(0).body.contains("Frankfurt 1"));
        // Each replaces the one before it.
        for (int i = 1; i < _desktop->notifications().size(); ++i)
            QVERIFY(_desktop->notifications().at(i).replacesId != 0);
    }

    // Once per run, to the last server and only while the catalogue still offers it unlocked.
    void connectAtStart_data() {
        QTest::addColumn<bool>("enabled");
        // lastServer is what the preferences hold before the start; selected is what the loaded
        // server list reports. They differ in "no longer offered": gone-1 was stored and de-1 is
        // selected, and although de-1 is free nothing may be requested, since the choice was for
        // another server.
        QTest::addColumn<QString>("lastServer");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<VpnState>("vpnBefore");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("allowed") << true << "de-1"
                                 << "de-1" << VpnState(VpnDisconnected{}) << true
                                 << QStringList{"connect:de-1"};
        QTest::newRow("no longer offered")
            << true << "gone-1"
            << "de-1" << VpnState(VpnDisconnected{}) << true << QStringList{};
        QTest::newRow("now locked")
            << true << "nl-1"
            << "nl-1" << VpnState(VpnDisconnected{}) << true << QStringList{};
        QTest::newRow("setting off")
            << false << "de-1"
            << "de-1" << VpnState(VpnDisconnected{}) << true << QStringList{};
        QTest::newRow("tunnel already up")
            << true << "de-1"
            << "de-1" << connectedTo("Frankfurt 1") << true << QStringList{};
        QTest::newRow("signed out")
            << true << "de-1"
            << "de-1" << VpnState(VpnDisconnected{}) << false << QStringList{};
    }
    // Walks through a start in the order gate, session, connection, servers, and checks the
    // requests after the server list has arrived.
    void connectAtStart() {
        QFETCH(bool, enabled);
        QFETCH(QString, lastServer);
        QFETCH(QString, selected);
        QFETCH(VpnState, vpnBefore);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, calls);
        // Both values have to be in the store before start(), as they stand for what an earlier
        // run left behind.
        _store->writeText("connect_at_start", enabled ? "true" : "false");
        _store->writeText(ServerPreferences::selectedServerCodeKey, lastServer);
        start();
        _ui->publish(_ui->gate(), AppGateOpen{});
        // Waiting for the welcome screen makes sure that the application has taken in the
        // signed-out state before the sign-in below replaces it.
        if (!signedIn) {
            _ui->publish(_ui->auth(), AuthUnauthenticated{});
            QTRY_COMPARE(_ui->rootScreen(), RootGateModel::Welcome);
            // Signing in later in the same run does not count as a start.
        }
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        // Published ahead of the servers, so that the connection state is already known when the
        // list makes a connect possible. In the "tunnel already up" row this is what holds the
        // connect back.
        _ui->publish(_ui->vpn(), vpnBefore);
        // The decision follows each state at once.
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), selected, false));
        QTRY_COMPARE(_ui->vpnRequests(), calls);
        // Once per run: a later disconnected state does not connect again.
        _ui->publish(_ui->vpn(), connectedTo("Frankfurt 1"));
        _ui->publish(_ui->vpn(), VpnState(VpnDisconnected{}));
        // In the "allowed" row the list still holds the single connect:de-1; in the others it is
        // still empty.
        QCOMPARE(_ui->vpnRequests(), calls);
    }

    // A start that finds traffic blocked leaves it to the user: the disconnect that lifts the
    // block is not followed by a connect of its own.
    void connectAtStartLeavesABlockToTheUser() {
        _store->writeText("connect_at_start", "true");
        _store->writeText(ServerPreferences::selectedServerCodeKey, "de-1");
        startSignedIn();
        // The block is known before the server list arrives, so the setting is on and its server
        // available while traffic is blocked. The final disconnected state then looks like the one
        // that connects in the "allowed" row above, and only the block seen earlier tells them
        // apart.
        _ui->publish(_ui->vpn(), VpnState(VpnBlocked{}));
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->publish(_ui->vpn(), VpnState(VpnDisconnecting{}));
        _ui->publish(_ui->vpn(), VpnState(VpnDisconnected{}));
        QCOMPARE(_ui->vpnRequests(), QStringList{});
    }

    // A wake from sleep syncs the real connection holder with the tunnel, makes the session
    // scheduler check its tokens and asks the tunnel service to re-check the handshake; going to
    // sleep alone does none of it.
    void wakeChecksTunnelAndSession() {
        // Two clocks, so that the timers of the connection side do not appear among the intervals
        // of sessionClock, where the test expects exactly one timer, the scheduler's.
        FakeClock vpnClock;
        FakeClock sessionClock;
        auto* plugin = new ScriptedTunnelPlugin;
        // The service below is given the plugin directly, but start() hands none to the shell, so
        // the shell's re-check is counted on this plugin only if it is the default instance.
        TunnelPlugin::setDefaultInstance(plugin);
        auto store = std::make_shared<MemorySecureStore>();
        auto tokens = std::make_shared<TokenStorage>(store, sessionClock);
        // The tokens are written before the scheduler starts, as its first timer is computed from
        // them.
        runTask(tokens->write(AuthTokens("A", "R", 1800, sessionClock.now())));
        SessionRefreshScheduler scheduler(std::make_shared<TokenRefresher>(tokens, sessionClock),
                                          tokens, sessionClock);
        auto vpnService =
            std::make_shared<WindowsVpnService>(plugin, vpnClock, HttpClientSettings{});
        auto keys = std::make_shared<KeyService>(
            std::make_shared<ApiClient>(std::make_shared<Interceptor>()), vpnClock);
        {
            // The holder lives in an inner block so that it is gone before the service and the
            // default plugin are taken away below it.
            VpnBloc bloc(vpnService, keys, std::make_shared<ServerPreferences>(_store), vpnClock);
            bloc.start();
            QTRY_VERIFY(std::holds_alternative<VpnDisconnected>(bloc.state()));
            scheduler.start();
            // The tokens last 1800 seconds, or 30 minutes, and the timer is set for 28, two
            // minutes before they run out. After ten minutes asleep 20 minutes are left, so the
            // check on waking must set it for 18; a timer that merely went on would still be the
            // one for 28.
            QTRY_COMPARE(sessionClock.activeIntervals(),
                         std::vector<std::chrono::milliseconds>{28min});

            start();
            QSignalSpy slept(&_shell->sleepWatcher(), &SleepWatcher::sleeping);
            QSignalSpy rechecked(_shell.get(), &DesktopShell::tunnelRecheckRequested);
            // As with logind, true announces going to sleep and false the return from it.
            _system->prepareForSleep(true);
            QTRY_COMPARE(slept.size(), 1);
            // Ten minutes asleep: the scheduler's timer slept through them, and the tunnel
            // came up meanwhile.
            sessionClock.setNow(sessionClock.now().addSecs(600));
            // Changed in the plugin without telling the holder, which therefore goes on reporting
            // disconnected until the wake makes it ask.
            plugin->stage = QStringLiteral("connected");
            QCOMPARE(plugin->rechecks, 0);
            QVERIFY(std::holds_alternative<VpnDisconnected>(bloc.state()));

            _system->prepareForSleep(false);
            QTRY_COMPARE(plugin->rechecks, 1);
            QCOMPARE(rechecked.size(), 1);
            QTRY_VERIFY(std::holds_alternative<VpnConnected>(bloc.state()));
            // The tokens were checked at once: the next refresh is due 18 minutes from now.
            QTRY_COMPARE(sessionClock.activeIntervals(),
                         std::vector<std::chrono::milliseconds>{18min});
            // The shell is dropped here and not left to cleanup(), because the holder, the
            // scheduler and the clocks are locals of this test and would be destroyed before it.
            scheduler.stop();
            _shell.reset();
            bloc.close();
        }
        vpnService.reset();
        TunnelPlugin::setDefaultInstance(nullptr);
    }

    // Without a network the home screen says so instead of counting on; when the network
    // returns the tunnel is re-checked at once.
    void networkLossAndReturn() {
        auto* plugin = new ScriptedTunnelPlugin;
        TunnelPlugin::setDefaultInstance(plugin);
        startSignedIn();
        _ui->publish(_ui->vpn(), connectedTo("Frankfurt 1"));
        QTRY_COMPARE(statusLabel(), QStringLiteral("متصل"));
        NetworkWatcher& network = _shell->networkWatcher();
        // The first report only sets the starting point: no re-check has been made by the time the
        // count is compared with 0 below. A return needs a loss before it, so the same value sent
        // after Disconnected does cause one.
        network.onReachability(QNetworkInformation::Reachability::Online);
        network.onReachability(QNetworkInformation::Reachability::Disconnected);
        QTRY_COMPARE(statusLabel(), DesktopTexts::networkUnavailable());
        QCOMPARE(plugin->rechecks, 0);
        network.onReachability(QNetworkInformation::Reachability::Online);
        QTRY_COMPARE(plugin->rechecks, 1);
        QTRY_COMPARE(statusLabel(), QStringLiteral("متصل"));
        // The shell goes before the default plugin is cleared, so it does not run on without the
        // instance it was started with.
        _shell.reset();
        TunnelPlugin::setDefaultInstance(nullptr);
    }

    // A check that fails while connected - found when the network returns - says so in the
    // tray's tooltip and in a notification; the connection is left as it is.
    void aFailedProtectionCheckShowsInTrayAndNotification() {
        auto* plugin = new ScriptedTunnelPlugin;
        // Set before the connected state is published, because connecting already triggers the
        // first query, and this test needs that one to find nothing wrong.
        plugin->report = ProtectionSamples::healthyReport();
        TunnelPlugin::setDefaultInstance(plugin);
        startSignedIn();
        _ui->publish(_ui->vpn(), connectedTo("Frankfurt 1"));
        QTRY_COMPARE(plugin->reportQueries, 1);
        QTRY_VERIFY(_shell->tray()->view().toolTip.contains("Frankfurt 1"));
        QVERIFY(!_shell->tray()->view().toolTip.contains(ProtectionTexts::incomplete()));

        // The failing report waits in the plugin until the next query. The three network reports
        // below bring about exactly one more, which takes the count from 1 to 2.
        plugin->report = ProtectionSamples::reportWithFailed("killSwitch");
        _ui->clearVpnRequests();
        NetworkWatcher& network = _shell->networkWatcher();
        network.onReachability(QNetworkInformation::Reachability::Online);
        network.onReachability(QNetworkInformation::Reachability::Disconnected);
        network.onReachability(QNetworkInformation::Reachability::Online);
        QTRY_COMPARE(plugin->reportQueries, 2);
        QTRY_VERIFY(_shell->tray()->view().toolTip.endsWith(ProtectionTexts::incomplete()));
        // Searches all the notifications received, since the warning need not be the only one. The
        // body has to begin with the label of the check that failed, so a warning about another
        // check does not count.
        const auto warned = [&] {
            for (const ReceivedNotification& notification : _desktop->notifications())
                if (notification.title == ProtectionTexts::incomplete() &&
                    notification.body.startsWith(QStringLiteral("جدار الحماية: ")))
                    return true;
            return false;
        };
        QTRY_VERIFY(warned());
        QVERIFY(_ui->vpnRequests().isEmpty());
        // Both are dropped before the default plugin is cleared; cleanup() then finds the pointers
        // empty.
        _shell.reset();
        _ui.reset();
        TunnelPlugin::setDefaultInstance(nullptr);
    }

    // Each switch of the settings screen, reached from the profile screen, stores its choice;
    // starting with the session writes and removes the autostart entry.
    void settingsScreen_data() {
        // The key serves twice: with "setting_" in front it names the switch on the screen, and on
        // its own it names the stored value. The second column is what the switch shows when
        // nothing readable is stored.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("initially");
        QTest::newRow("start with the session") << "start_with_session" << false;
        QTest::newRow("connect at start") << "connect_at_start" << false;
        QTest::newRow("allow the local network") << "allow_lan" << true;
        QTest::newRow("notifications") << "notifications" << true;
        QTest::newRow("closing quits") << "close_quits" << false;
    }
    void settingsScreen() {
        QFETCH(QString, key);
        QFETCH(bool, initially);
        _store->writeText("allow_lan", "maybe"); // unreadable: the default shows
        startSignedIn();
        openSettings();
        const QString name = "setting_" + key;
        QVERIFY(_ui->find(name));
        QCOMPARE(_ui->find(name)->property("checkedOn").toBool(), initially);
        _ui->click(name);
        QTRY_COMPARE(_ui->find(name)->property("checkedOn").toBool(), !initially);
        QCOMPARE(stored(key), !initially);
        // The second click takes the switch back to where it began, so both directions are
        // checked, and for start_with_session both the writing and the removal of the file.
        _ui->click(name);
        QTRY_COMPARE(_ui->find(name)->property("checkedOn").toBool(), initially);
        QCOMPARE(stored(key), initially);
    }

    // The choice about a notification of one's own disconnect waits for notifications.
    void userDisconnectNoticeNeedsNotifications() {
        startSignedIn();
        openSettings();
        // Available at first because notifications are on by default.
        QVERIFY(_ui->find("setting_notify_user_disconnect")->isEnabled());
        _ui->click("setting_notifications");
        QTRY_VERIFY(!_ui->find("setting_notify_user_disconnect")->isEnabled());
        _ui->click("setting_notify_user_disconnect");
        // No value at all is expected: a stored "false" would mean that the disabled switch had
        // taken the click.
        QCOMPARE(_store->readText("notify_user_disconnect"), std::nullopt);
    }

    // The DNS servers row: its form shows a message under each wrong entry and stores nothing
    // until every entry is right; turning the row off goes back to the server's own at once.
    void dnsServersForm() {
        startSignedIn();
        openSettings();
        QVERIFY(!_ui->find("dnsForm"));
        QCOMPARE(_ui->find("setting_dns_servers")->property("hint").toString(),
                 DesktopTexts::dnsServersAutomatic());
        _ui->click("setting_dns_servers");
        QTRY_VERIFY(_ui->find("dnsForm"));
        QVERIFY(!_store->readText("dns_servers"));

        _ui->typeInto("dnsField0", "1.1.1.1");
        // Three numbers instead of four, so this entry is wrong while the first is right. Saving
        // has to mark the second field alone and store neither.
        _ui->typeInto("dnsField1", "1.1.1");
        _ui->click("dnsSaveButton");
        QTRY_COMPARE(fieldError("dnsField1"), DesktopTexts::dnsNotAnAddress());
        QCOMPARE(fieldError("dnsField0"), QString());
        QVERIFY(!_store->readText("dns_servers"));

        // The text is added to what the field already holds, so 1.1.1 becomes 1.1.1.2. The message
        // goes away on editing, before anything is saved again.
        _ui->typeInto("dnsField1", ".2");
        QTRY_COMPARE(fieldError("dnsField1"), QString());
        _ui->click("dnsSaveButton");
        // The store joins the addresses with a plain comma, while the hint on the row uses the
        // Arabic comma and a space.
        QTRY_COMPARE(_store->readText("dns_servers"), std::optional<QString>("1.1.1.1,1.1.1.2"));
        QTRY_COMPARE(_ui->find("setting_dns_servers")->property("hint").toString(),
                     QStringLiteral("1.1.1.1، 1.1.1.2"));
        QCOMPARE(_ui->notices().text(), DesktopTexts::dnsSaved());
        _ui->settle(300);
        QVERIFY(_ui->screenshot("settings-dns"));

        // A second click on the row turns it off. The key is then absent from the store, which is
        // how the automatic choice is told from a list of servers.
        _ui->click("setting_dns_servers");
        QTRY_VERIFY(!_ui->find("dnsForm"));
        QVERIFY(!_store->readText("dns_servers"));
    }

    // Checks that a picture of the screen could be saved; what it shows is left to the eye. The
    // same goes for trayMenuPicture().
    void settingsPicture() {
        startSignedIn();
        _store->writeText("connect_at_start", "true");
        openSettings();
        _ui->settle(600);
        QVERIFY(_ui->screenshot("settings"));
    }

    void trayMenuPicture() {
        startSignedIn();
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->publish(_ui->vpn(), connectedTo("Frankfurt 1"));
        QTRY_COMPARE(_shell->tray()->view().icon, TrayView::Connected);
        QMenu* menu = _shell->tray()->menu();
        // The menu is not popped up here, so it has to be styled and given its size by hand before
        // it can be grabbed.
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        const QPixmap menuPicture = menu->grab();
        // The 150 extra pixels hold two icon columns. For a menu of width w, the dark column runs
        // from w + 28 to w + 74, the light strip begins at w + 86 and its icons run from w + 98 to
        // w + 144. The four rows start at 20, 50, 80 and 110, so the lowest icon ends at 129 and a
        // height of 152 leaves room below it even when the menu is short.
        QImage picture(menuPicture.width() + 150, std::max(menuPicture.height() + 40, 152),
                       QImage::Format_ARGB32);
        picture.fill(QColor(0x23, 0x1F, 0x20));
        QPainter painter(&picture);
        painter.drawPixmap(16, 20, menuPicture);
        // The four state icons at the two panel sizes, beside the menu, on a dark panel and on
        // a light one.
        const int light = menuPicture.width() + 86;
        painter.fillRect(light, 0, picture.width() - light, picture.height(),
                         QColor(0xEE, 0xEE, 0xEE));
        int y = 20;
        for (const TrayView::Icon state :
             {TrayView::Disconnected, TrayView::Connecting, TrayView::Connected, TrayView::Error}) {
            const QIcon icon = TrayIcon::iconFor(state);
            for (const int x : {menuPicture.width() + 28, light + 12}) {
                painter.drawPixmap(x, y, icon.pixmap(16, 16));
                // Raised by 3 pixels because the icon is 6 pixels taller than its neighbour; both
                // are then centred on y + 8.
                painter.drawPixmap(x + 24, y - 3, icon.pixmap(22, 22));
            }
            y += 30;
        }
        painter.end();
        // The variable must be set for this test to pass; there is no default folder.
        const QString folder = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
        QVERIFY(!folder.isEmpty());
        QDir().mkpath(folder);
        QVERIFY(picture.save(folder + "/tray-menu.png"));
    }

private:
    // init() deletes this file before each row, so the path must be one that nothing else stores
    // settings in.
    static QString prefsPath() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               "/Zelmora/desktop-test.conf";
    }

    // Builds the window and the shell, and returns when the tray item is on the bus. A check that
    // fails in this or another void helper ends the helper alone, and the calling test carries on
    // with its next line.
    void start() {
        // Compared as a difference because the list may still hold items of earlier shells.
        // Registration goes over the bus and is not finished when the constructor returns.
        const qsizetype items = _desktop->registeredItems().size();
        // The harness has to exist first: the shell takes its window, and the provider is looked
        // up after the harness has been made.
        _ui = std::make_unique<ViewHarness>();
        _shell = std::make_unique<DesktopShell>(
            *_ui->window(), *HolderProvider::installed(), _store, "/usr/bin/zelmora-vpn",
            DesktopBuses{QDBusConnection::sessionBus(), _system->applicationSide()});
        QTRY_COMPARE(_desktop->registeredItems().size(), items + 1);
    }

    // The common starting point: gate open, signed in, home screen showing. The server list and
    // the connection state are left for the test to publish, so it controls their order.
    void startSignedIn() {
        start();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
    }

    void openSettings() {
        QVERIFY(clickUntilOnTop("profileButton", "profileScreen"));
        // The row that leads to the settings is waited for after the profile has been loaded, so
        // the state is published once its screen is on top.
        _ui->publish(_ui->profile(), ProfileLoaded{ViewHarness::account("ali")});
        QTRY_VERIFY(_ui->find("settingsRow"));
        QVERIFY(clickUntilOnTop("settingsRow", "settingsScreen"));
        // Lets the change of screen come to rest, as the callers go on to click switches or take a
        // picture.
        _ui->settle(800);
    }

    // Navigation taps may land while a cross-fade still moves the control on a busy machine;
    // a tap that did not open the screen is repeated, which opening twice cannot harm.
    bool clickUntilOnTop(const char* control, const char* screen) {
        // Five tries of up to two seconds each. A tap that worked ends the wait as soon as the
        // screen is on top, so the full time is spent only on failure.
        for (int attempt = 0; attempt < 5; ++attempt) {
            _ui->settle();
            _ui->click(control);
            QDeadlineTimer deadline(2s);
            while (!_ui->showsOnTop(screen) && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (_ui->showsOnTop(screen))
                return true;
        }
        return false;
    }

    // Reads the choice from where it is really kept: the autostart file for start_with_session,
    // the store for the rest. A key without a value reads as false even when its default is on, as
    // with notifications, so this is meaningful only after the switch has been used.
    bool stored(const QString& key) const {
        if (key == u"start_with_session")
            return QFile::exists(AutostartEntry::filePath());
        return _store->readText(key) == QStringLiteral("true");
    }

    QString fieldError(const char* field) const {
        QQuickItem* item = _ui->find(field);
        // A missing field gives a text of its own, so that a comparison with the empty string
        // cannot pass just because the field was not found.
        return item ? item->property("errorText").toString() : QStringLiteral("(no field)");
    }

    QString statusLabel() const {
        QQuickItem* status = _ui->find("statusLabel");
        // Empty while the label does not exist; the callers wait for texts that are not empty and
        // simply try again.
        return status ? status->property("text").toString() : QString();
    }

    // The newest item: each shell registers one of its own.
    QString trayService() const {
        const QStringList items = _desktop->registeredItems();
        // An empty name when nothing is registered; the test then fails at the check that follows
        // the call.
        return items.isEmpty() ? QString() : items.last();
    }

    QList<MenuEntry> trayMenu() const {
        QDBusMessage call = QDBusMessage::createMethodCall(trayService(), "/MenuBar",
                                                           "com.canonical.dbusmenu", "GetLayout");
        // From the root entry 0, to unlimited depth (-1), with all properties, which is what the
        // empty list of names asks for.
        call << 0 << -1 << QStringList();
        // The reply carries a revision number and then the root node, hence argument 1 below. An
        // error or a timeout gives an empty list, which callers that poll treat as "not yet".
        const QDBusMessage reply = callAndWait(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return {};
        return readMenu(reply.arguments().at(1).value<QDBusArgument>());
    }

    // Returns after the application has answered, so the effects of handling the click can be
    // checked at once. The reply itself is not looked at, so a failed call shows only in the check
    // that follows.
    void clickTrayEntry(int id) const {
        QDBusMessage call = QDBusMessage::createMethodCall(trayService(), "/MenuBar",
                                                           "com.canonical.dbusmenu", "Event");
        // The protocol wants four arguments: the entry, the kind of event, a variant with data and
        // a timestamp. The last two have to be present with the right types even though they carry
        // nothing here.
        call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString()))
             << uint(0);
        callAndWait(call);
    }

    void activateTray() const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            trayService(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
        // The screen position of the click, which the interface requires as two integers.
        call << 0 << 0;
        callAndWait(call);
    }

    // Declared so that destruction, which runs in reverse, would also take the shell first, then
    // the window, the store and the buses. Keep this order if a member is added.
    std::unique_ptr<FakeDesktopServices> _desktop;
    std::unique_ptr<PrivateSystemBus> _system;
    std::shared_ptr<PreferencesStore> _store;
    std::unique_ptr<ViewHarness> _ui;
    std::unique_ptr<DesktopShell> _shell;
};

// The tray menu is a QMenu and needs a full QApplication, which this macro creates when the test
// is built with Qt Widgets. The moc output is included below because the class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_MAIN(TestDesktopShell)
#include "test_desktop_shell.moc"
