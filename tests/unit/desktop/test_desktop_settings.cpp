/*
 * Covers three parts of the desktop client: stored yes/no choices, the autostart entry, and the
 * rules that turn state changes into notifications. The first two work on real files, which init
 * removes before each test and each data row, so the rows do not depend on each other. The
 * notification tests touch no files: they feed a sequence of VPN or session states to a
 * NotificationRules object and compare the facts it returns.
 */
#include "desktop/autostart_entry.h"
#include "desktop/desktop_settings.h"
#include "desktop/notification_rules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Key = DesktopSettings::Key;
// The kinds of the notifications a run of states brings, in order.
using Facts = QList<DesktopNotification::Kind>;
// Lets the key be a column of the test table, which carries its values as QVariant.
Q_DECLARE_METATYPE(DesktopSettings::Key)

namespace {

// Server used in the connected and connecting states; its name is what the notification texts are
// searched for.
ServerInfo frankfurt() {
    ServerInfo server;
    server.code = QStringLiteral("de-1");
    server.name = QStringLiteral("Frankfurt 1");
    return server;
}

VpnState connectingAt(VpnStage stage) {
    return VpnConnecting{frankfurt(), stage};
}

// Turns a name from the table into a state. A name that is not listed falls through to AuthUnknown
// without an error, so a misspelt row would run with that state.
AuthState auth(const QString& kind) {
    if (kind == u"AuthAuthenticated")
        return AuthAuthenticated{};
    if (kind == u"AuthLoggingOut")
        return AuthLoggingOut{};
    if (kind == u"AuthUnauthenticated")
        return AuthUnauthenticated{};
    return AuthUnknown{};
}

} // namespace

// The stored desktop choices, the autostart entry and which state changes deserve a
// notification; the settings live in a real preferences file under the test's temporary HOME.
class TestDesktopSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too. Without it, a value written for one row would still be there
    // in an "absent" row.
    void init() {
        QFile::remove(prefsPath());
        QFile::remove(AutostartEntry::filePath());
    }

    // What each stored text reads as; anything but "true"/"false" is the default.
    void storedValues_data() {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<bool>("expected");
        // Written out here instead of taken from defaultValue, so that a changed default shows up
        // as a failing row.
        const QList<std::pair<Key, bool>> defaults{
            {Key::ConnectAtStart, false}, {Key::AllowLan, true},
            {Key::Notifications, true},   {Key::NotifyUserDisconnect, false},
            {Key::CloseQuits, false},     {Key::TrayHintShown, false}};
        for (const auto& [key, fallback] : defaults) {
            const QByteArray name = DesktopSettings::storedName(key).toUtf8();
            QTest::addRow("%s absent", name.constData()) << key << QVariant() << fallback;
            QTest::addRow("%s true", name.constData()) << key << QVariant("true") << true;
            QTest::addRow("%s false", name.constData()) << key << QVariant("false") << false;
        }
        // The default is true, so a reading that took unknown text for false would fail here. The
        // close_quits row below covers the other direction: its default is false, and accepting
        // "on" would give true.
        for (const char* bad : {"yes", "1", "", "TRUE", "true "})
            QTest::addRow("allow_lan '%s'", bad) << Key::AllowLan << QVariant(bad) << true;
        QTest::addRow("close_quits 'on'") << Key::CloseQuits << QVariant("on") << false;
        // Converted to a bool, 0 would be false. The expected true shows that a number counts as
        // unreadable and gives the default.
        QTest::addRow("notifications as a number") << Key::Notifications << QVariant(0) << true;
    }
    void storedValues() {
        QFETCH(Key, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        if (stored.isValid()) {
            // Writes past the store under test. The object ends with this block, and its
            // destructor writes the value out before the store below opens the file.
            QSettings raw(prefsPath(), QSettings::IniFormat);
            raw.setValue(DesktopSettings::storedName(key), stored);
        }
        DesktopSettings settings(std::make_shared<PreferencesStore>(prefsPath()));
        QCOMPARE(settings.value(key), expected);
    }

    // Every choice survives a restart (a new store over the same file) and is announced.
    void choicesSurviveARestart() {
        const QList<Key> keys{Key::ConnectAtStart,       Key::AllowLan,   Key::Notifications,
                              Key::NotifyUserDisconnect, Key::CloseQuits, Key::TrayHintShown};
        {
            // The block destroys these settings and their store before the restart, so the values
            // read afterwards cannot come from this object.
            DesktopSettings settings(std::make_shared<PreferencesStore>(prefsPath()));
            QList<Key> announced;
            connect(&settings, &DesktopSettings::changed, this,
                    [&announced](Key key) { announced << key; });
            // Each choice is set to the opposite of its default; otherwise a lost value would read
            // as the default and go unnoticed.
            for (const Key key : keys)
                QVERIFY(settings.setValue(key, !DesktopSettings::defaultValue(key)));
            // Equal lists mean one signal for each change, in the order the changes were made.
            QCOMPARE(announced, keys);
        }
        DesktopSettings restarted(std::make_shared<PreferencesStore>(prefsPath()));
        for (const Key key : keys)
            QCOMPARE(restarted.value(key), !DesktopSettings::defaultValue(key));
    }

    // The entry starts the client hidden, is accepted by desktop-file-validate whatever the
    // program's path holds, and goes away again.
    void autostartEntry_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("installed") << "/usr/bin/zelmora-vpn"
                                   << "Exec=/usr/bin/zelmora-vpn --hidden";
        // A space forces quotes around the program; the option stays outside them as an argument
        // of its own.
        QTest::newRow("space in the path") << "/opt/Zelmora VPN/zelmora-vpn"
                                           << "Exec=\"/opt/Zelmora VPN/zelmora-vpn\" --hidden";
        // Escaping happens twice: once for the quoted argument and once for the string value in
        // the file. So $ gets one backslash, which is then doubled to two, and a single backslash
        // in the path becomes two and then four. The C++ literals double each of them once more.
        QTest::newRow("reserved characters")
            << "/home/a$b/x\"y`z\\w/zelmora-vpn"
            << "Exec=\"/home/a\\\\$b/x\\\\\"y\\\\`z\\\\\\\\w/zelmora-vpn\" --hidden";
        // A single percent sign would start a field code in an Exec line, so it is written twice.
        // It needs no quotes.
        QTest::newRow("percent sign") << "/opt/100%/zelmora-vpn"
                                      << "Exec=/opt/100%%/zelmora-vpn --hidden";
    }
    void autostartEntry() {
        QFETCH(QString, program);
        QFETCH(QString, execLine);
        const QString path = AutostartEntry::filePath();
        // Checked before anything is written, so the test stops here if the entry would land
        // outside the configured folder or the variable is not set.
        QVERIFY2(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"),
                 qPrintable(path));
        const AutostartEntry entry(program);
        QVERIFY(!entry.isEnabled());
        entry.enable();
        QVERIFY(entry.isEnabled());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // Compares a whole line, so an Exec line with anything extra before or after it does not
        // match.
        QVERIFY2(lines.contains(execLine), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("Type=Application"));

        QProcess validate;
        // Needs the tool on the machine: if it cannot be started, waitForFinished returns false
        // and the test fails.
        validate.start("desktop-file-validate", {path});
        QVERIFY(validate.waitForFinished());
        // Exit code 0 is not enough: the tool may print remarks about a file it accepts, and these
        // fail the test as well.
        QVERIFY2(validate.exitCode() == 0 && validate.readAll().trimmed().isEmpty(),
                 qPrintable(validate.readAllStandardError()));

        entry.enable(); // again: still one entry, same text
        QVERIFY(entry.isEnabled());
        entry.disable();
        QVERIFY(!entry.isEnabled());
        QVERIFY(!QFile::exists(path));
        entry.disable(); // nothing to remove is no failure
    }

    void autostartFolderRefused() {
        // A file where the autostart folder belongs.
        const QString folder = QFileInfo(AutostartEntry::filePath()).path();
        // The folder may be left from an earlier row, and a file cannot be created under its name
        // until it is gone.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        // Opening for writing creates the empty file; nothing has to be put into it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const AutostartEntry entry("/usr/bin/zelmora-vpn");
        QVERIFY_THROWS_EXCEPTION(AutostartError, entry.enable());
        QVERIFY(!entry.isEnabled());
        // Clears the way again, since init removes only the entry itself and a later enable could
        // not create the folder over this file.
        QVERIFY(QFile::remove(folder));
    }

    // Which facts a run of states brings, in order.
    void notificationFacts_data() {
        QTest::addColumn<QList<VpnState>>("vpnStates");
        QTest::addColumn<Facts>("facts");
        const auto connecting = connectingAt(VpnStage::connecting);
        const auto preparing = connectingAt(VpnStage::preparing);
        const auto connected = VpnState(VpnConnected{frankfurt(), {}});
        const auto disconnected = VpnState(VpnDisconnected{});
        const auto error = VpnState(VpnError{"x"});
        // The second connected state in a row brings nothing: a fact belongs to a change, not to
        // each state received.
        QTest::newRow("connected")
            << QList{disconnected, preparing, connecting, connected, connected}
            << Facts{DesktopNotification::Connected};
        // The tunnel was already up when the client looked, with no connecting state before it, so
        // there is nothing to announce.
        QTest::newRow("adopted at start")
            << QList{VpnState(VpnInitial{}), VpnState(VpnLoading{}), connected} << Facts{};
        QTest::newRow("disconnected by the user")
            << QList{disconnected, connecting, connected, VpnState(VpnDisconnecting{}),
                     disconnected}
            << Facts{DesktopNotification::Connected, DesktopNotification::UserDisconnected};
        // The error follows a disconnect the user asked for, so it is not a loss, and coming back
        // to connected is not announced a second time.
        QTest::newRow("tunnel refused to go down")
            << QList{disconnected, connecting, connected, VpnState(VpnDisconnecting{}),
                     error,        connected}
            << Facts{DesktopNotification::Connected};
        // The states differ from "disconnected by the user" only in the missing VpnDisconnecting,
        // and that alone turns the fact into a loss.
        QTest::newRow("dropped") << QList{disconnected, connecting, connected, disconnected}
                                 << Facts{DesktopNotification::Connected,
                                          DesktopNotification::Lost};
        // The loss is told at the error; the disconnected state after it does not repeat it.
        QTest::newRow("failed while up")
            << QList{disconnected, connecting, connected, error, disconnected}
            << Facts{DesktopNotification::Connected, DesktopNotification::Lost};
        // Two reconnect states give one fact, and the connected state that follows counts as
        // Reconnected because the tunnel had been up before.
        QTest::newRow("reconnected")
            << QList{disconnected,
                     connecting,
                     connected,
                     connectingAt(VpnStage::reconnect),
                     connectingAt(VpnStage::reconnect),
                     connected}
            << Facts{DesktopNotification::Connected, DesktopNotification::Reconnecting,
                     DesktopNotification::Reconnected};
        // Even with a reconnect in between, the tunnel was up once, so the final error counts as a
        // loss. In the next row it never was, and the same error stays silent.
        QTest::newRow("reconnect failed")
            << QList{disconnected, connecting,  connected, connectingAt(VpnStage::reconnect),
                     error,        disconnected}
            << Facts{DesktopNotification::Connected, DesktopNotification::Reconnecting,
                     DesktopNotification::Lost};
        QTest::newRow("attempt that never connected")
            << QList{disconnected, connecting, error, disconnected} << Facts{};
    }
    void notificationFacts() {
        QFETCH(QList<VpnState>, vpnStates);
        QFETCH(Facts, facts);
        // The rules remember earlier states, so each row needs a new object and must feed its
        // states in order.
        NotificationRules rules;
        Facts seen;
        for (const VpnState& state : vpnStates) {
            // Most of the states in a row bring no fact, and the result is then empty.
            if (const auto fact = rules.onVpnState(state)) {
                seen << fact->kind;
                QVERIFY(!fact->title.isEmpty() && !fact->body.isEmpty());
                // Only these two kinds have to name the server; for the others a non-empty text is
                // enough.
                if (fact->kind == DesktopNotification::Connected ||
                    fact->kind == DesktopNotification::Reconnected)
                    QVERIFY(fact->body.contains("Frankfurt 1"));
            }
        }
        QCOMPARE(seen, facts);
    }

    void sessionFacts_data() {
        QTest::addColumn<QStringList>("authKinds");
        QTest::addColumn<bool>("ended");
        QTest::newRow("ended by the backend")
            << QStringList{"AuthUnknown", "AuthAuthenticated", "AuthUnauthenticated"} << true;
        // AuthLoggingOut between the two states marks the end as the user's own wish, so no fact
        // is expected. Without it, the same change is reported as ended.
        QTest::newRow("signed out by the user")
            << QStringList{"AuthAuthenticated", "AuthLoggingOut", "AuthUnauthenticated"} << false;
        // Arriving at AuthUnauthenticated is not enough: there must have been a session that could
        // end.
        QTest::newRow("no session at start")
            << QStringList{"AuthUnknown", "AuthUnauthenticated"} << false;
    }
    void sessionFacts() {
        QFETCH(QStringList, authKinds);
        QFETCH(bool, ended);
        NotificationRules rules;
        Facts seen;
        for (const QString& kind : authKinds)
            if (const auto fact = rules.onAuthState(auth(kind)))
                seen << fact->kind;
        // Comparing whole lists also catches a fact reported twice or one of another kind.
        QCOMPARE(seen, ended ? Facts{DesktopNotification::SessionEnded} : Facts{});
    }

private:
    // The one place that names the file, so that init, the raw writer and the stores under test
    // all work on the same one.
    static QString prefsPath() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               "/Zelmora/test-prefs.conf";
    }
};

QTEST_GUILESS_MAIN(TestDesktopSettings)
#include "test_desktop_settings.moc"
