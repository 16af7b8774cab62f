#include "config/desktop_window.h"
#include "view_harness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// True when the picture holds more than one colour: the window drew something.
bool drewSomething(const QImage& picture) {
    if (picture.isNull())
        return false;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 7) {
        for (int x = 0; x < picture.width(); x += 7) {
            if (picture.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

bool savePicture(const QImage& picture, const QString& name) {
    const QString folder = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
    QDir().mkpath(folder);
    return !folder.isEmpty() && picture.save(folder + u'/' + name + ".png");
}

} // namespace

// The client in a Wayland session (with_weston: Debian's weston, headless): the window maps and
// draws, the compositor may maximize it or make it full screen, the interface stays at its
// largest size in the middle, and the connection stays open throughout (a refused size would
// end it, and this process with it). The installed program names its desktop entry as its app
// id and hands a second start over to the first.
class TestWaylandSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void windowTakesTheCompositorsSizes_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    }
    void windowTakesTheCompositorsSizes() {
        QFETCH(int, state);
        const QString name = state == Qt::WindowMaximized ? "maximized" : "fullscreen";
        ViewHarness ui;
        QQuickWindow* window = ui.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ui.settle(600);
        QCOMPARE(window->width(), DesktopWindowSettings::initialSize.width());
        const QImage shown = window->grabWindow();
        QVERIFY(drewSomething(shown));
        QVERIFY(savePicture(shown, "wayland-window"));

        window->setWindowStates(Qt::WindowStates(state));
        QTRY_COMPARE(window->windowStates(), Qt::WindowStates(state));
        QTRY_VERIFY(window->width() > DesktopWindowSettings::maximumSize.width());
        ui.settle(600);
        QQuickItem* content = ui.find("interfaceArea");
        QVERIFY(content);
        QCOMPARE(content->width(), DesktopWindowSettings::maximumSize.width());
        QCOMPARE(content->mapToScene({0, 0}).x(), (window->width() - content->width()) / 2);
        const QImage grown = window->grabWindow();
        QVERIFY(drewSomething(grown));
        QVERIFY(savePicture(grown, "wayland-" + name));

        // Still connected: the compositor answers the way back.
        window->showNormal();
        QTRY_COMPARE(window->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QTRY_VERIFY(window->width() <= DesktopWindowSettings::maximumSize.width());
    }

    // The program itself: its app id is its desktop entry's name, and a second start hands over
    // to the running one and ends.
    void programNamesItsEntryAndRunsOnce() {
        QProcess first;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WAYLAND_DEBUG", "1");
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(ZELMORA_CLIENT_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        QByteArray output;
        QDeadlineTimer deadline(20s);
        while (!output.contains("window shown") && !deadline.hasExpired() &&
               first.state() == QProcess::Running) {
            first.waitForReadyRead(200);
            output += first.readAll();
        }
        QVERIFY2(output.contains("window shown"), output.right(2000).constData());
        QVERIFY(output.contains("xdg_toplevel@") && output.contains("set_app_id(\"zelmora-vpn\")"));

        QProcess second;
        second.start(QStringLiteral(ZELMORA_CLIENT_PROGRAM), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The first one was asked to come to the front and is still there.
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_MAIN(TestWaylandSession)
#include "test_wayland_session.moc"
