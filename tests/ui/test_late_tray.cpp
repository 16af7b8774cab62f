#include "app/desktop_shell.h"
#include "app/holder_provider.h"
#include "desktop/tray_icon.h"
#include "desktop/tray_watcher.h"
#include "desktop/window_keeper.h"
#include "platform/preferences_store.h"
#include "view_harness.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The desktop's tray: a StatusNotifierWatcher with a host on the session bus, started and
// stopped by the test. It prints each item that registers with it.
class TrayHost {
public:
    TrayHost() {
        _process.setProgram(QStringLiteral(ZELMORA_TRAY_HOST));
        _process.start();
    }
    ~TrayHost() {
        _process.terminate();
        _process.waitForFinished(5000);
    }
    // The items that registered so far.
    QStringList items() {
        _output += _process.readAllStandardOutput();
        return QString::fromUtf8(_output).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QProcess _process;
    QByteArray _output;
};

// A panel with the XEmbed system tray across the top of the screen.
class XEmbedPanel {
public:
    XEmbedPanel() {
        _process.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "percent",
                                  "--width", "100", "--height", "28", "--transparent", "false"});
    }
    ~XEmbedPanel() {
        _process.terminate();
        _process.waitForFinished(5000);
    }

private:
    QProcess _process;
};

void waitFor(std::chrono::milliseconds time) {
    QDeadlineTimer deadline(time);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// A session that starts the client before its panel: the tray that comes 3 s later gets the
// icon, from then on closing hides the window, a start in the tray waits for it, and a panel
// that restarts gets the icon again. Without any tray a start in the tray shows the window
// after its wait. Real buses, a real watcher process and a real XEmbed panel (trayer); no tray
// is there when a case starts. Qt picks the tray's kind once per process, so the XEmbed case
// runs in a process of its own (ZELMORA_LATE_TRAY=xembed) and the others without it.
class TestLateTray : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        _xembed = qEnvironmentVariable("ZELMORA_LATE_TRAY") == u"xembed";
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(!TrayWatcher(QDBusConnection::sessionBus()).available());
    }
    void cleanup() {
        _shell.reset();
        _ui.reset();
    }

    void trayThatComesLater_data() {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("started with the window") << false;
        QTest::newRow("started in the tray") << true;
    }
    void trayThatComesLater() {
        QFETCH(bool, hidden);
        if (_xembed)
            QSKIP("the StatusNotifierWatcher cases run without ZELMORA_LATE_TRAY");
        start(hidden);
        QWindow* window = _ui->window();
        QCOMPARE(window->isVisible(), !hidden);
        QVERIFY(!_shell->tray());
        QVERIFY(!_shell->windowKeeper().hidesOnClose());

        waitFor(3s);
        QSignalSpy appeared(&_shell->trayWatcher(), &TrayWatcher::availableChanged);
        auto host = std::make_unique<TrayHost>();
        QTRY_COMPARE_WITH_TIMEOUT(host->items().size(), 1, 10000);
        QCOMPARE(appeared.size(), 1);
        QVERIFY(_shell->tray());
        QVERIFY(_shell->windowKeeper().hidesOnClose());
        // Past the start's wait for a tray: still in the tray.
        waitFor(3s);
        QCOMPARE(window->isVisible(), !hidden);

        if (!hidden) {
            window->close();
            QTRY_VERIFY(!window->isVisible());
        }
        // The panel restarts: the icon registers with the new one, and the hidden window stays
        // hidden meanwhile.
        host.reset();
        QTRY_VERIFY(!_shell->trayWatcher().available());
        QVERIFY(!_shell->windowKeeper().hidesOnClose());
        host = std::make_unique<TrayHost>();
        QTRY_VERIFY_WITH_TIMEOUT(!host->items().isEmpty(), 10000);
        QVERIFY(_shell->windowKeeper().hidesOnClose());
        waitFor(4s);
        QVERIFY(!window->isVisible());
    }

    // With no tray ever, a start in the tray shows the window after its wait, and closing quits.
    void noTrayShowsTheWindow() {
        if (_xembed)
            QSKIP("the StatusNotifierWatcher cases run without ZELMORA_LATE_TRAY");
        start(true);
        QWindow* window = _ui->window();
        QVERIFY(!window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
        QVERIFY(!_shell->windowKeeper().hidesOnClose());
    }

    // An XEmbed panel that starts 3 s after the client takes the icon; after a restart of the
    // panel the tray is there again.
    void xembedTrayThatComesLater() {
        if (!_xembed)
            QSKIP("runs with ZELMORA_LATE_TRAY=xembed, in a process of its own");
        start(true);
        QWindow* window = _ui->window();
        QVERIFY(!_shell->tray());
        waitFor(3s);
        auto panel = std::make_unique<XEmbedPanel>();
        QTRY_VERIFY_WITH_TIMEOUT(_shell->tray() && !_shell->tray()->geometry().isEmpty(), 10000);
        QVERIFY(_shell->windowKeeper().hidesOnClose());
        waitFor(3s);
        QVERIFY(!window->isVisible());

        panel.reset();
        QTRY_VERIFY(!_shell->trayWatcher().available());
        panel = std::make_unique<XEmbedPanel>();
        QTRY_VERIFY_WITH_TIMEOUT(_shell->trayWatcher().available(), 10000);
        QTRY_VERIFY(!_shell->tray()->geometry().isEmpty());
        waitFor(4s);
        QVERIFY(!window->isVisible());
    }

private:
    void start(bool hidden) {
        _ui = std::make_unique<ViewHarness>();
        _ui->window()->hide();
        const QString prefs =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/Zelmora/late-tray-test.conf";
        _shell = std::make_unique<DesktopShell>(*_ui->window(), *HolderProvider::installed(),
                                                std::make_shared<PreferencesStore>(prefs),
                                                "/usr/bin/zelmora-vpn");
        if (!_shell->startsHidden(hidden))
            _ui->window()->show();
    }

    std::unique_ptr<ViewHarness> _ui;
    std::unique_ptr<DesktopShell> _shell;
    bool _xembed = false;
};

QTEST_MAIN(TestLateTray)
#include "test_late_tray.moc"
