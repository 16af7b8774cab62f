#include "config/desktop_window.h"
#include "view_harness.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>

// The window as it starts on a desktop with a window manager and a top panel (with_panel), at
// the scale the run gives (QT_SCALE_FACTOR): its title bar below the panel, the whole frame on
// the free area when the smallest size fits there, never smaller than that size. The picture of
// the whole screen shows it as the user sees it.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void startsWithinTheFreeArea() {
        ViewHarness ui;
        QWindow* window = ui.window();
        const QRect area = window->screen()->availableGeometry();
        QVERIFY2(area != window->screen()->geometry(), "the panel reserves no strip");
        // The frame is known once the window manager has framed the window.
        QTRY_VERIFY(!window->frameMargins().isNull());
        const QSize smallest = DesktopWindowSettings::minimumSize;
        const bool smallestFits = area.height() >= smallest.height() +
                                                       window->frameMargins().top() +
                                                       window->frameMargins().bottom();
        if (smallestFits)
            QTRY_VERIFY2(area.contains(window->frameGeometry()),
                         qPrintable(QStringLiteral("frame %1,%2 %3x%4 in the free area %5,%6 %7x%8")
                                        .arg(window->frameGeometry().x())
                                        .arg(window->frameGeometry().y())
                                        .arg(window->frameGeometry().width())
                                        .arg(window->frameGeometry().height())
                                        .arg(area.x())
                                        .arg(area.y())
                                        .arg(area.width())
                                        .arg(area.height())));
        ui.settle(600);
        const QRect frame = window->frameGeometry();
        QVERIFY(frame.top() >= area.top());
        QVERIFY(frame.top() <= area.top() + 4 || smallestFits);
        QVERIFY(area.contains(frame.topLeft()) && area.contains(frame.topRight()));
        QVERIFY(window->width() >= smallest.width() && window->height() >= smallest.height());
        if (window->height() < DesktopWindowSettings::initialSize.height())
            QVERIFY(!smallestFits || frame.bottom() >= area.bottom() - 8);

        const QString folder = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
        QVERIFY(!folder.isEmpty());
        QDir().mkpath(folder);
        const QString name = qEnvironmentVariable("ZELMORA_PICTURE_NAME", "window-fit");
        QVERIFY(window->screen()->grabWindow(0).save(folder + u'/' + name + ".png"));
    }

    // The program's window carries the shield for the title bar and the task switcher, at the
    // sizes they pick from.
    void programWindowHasItsIcon() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ZELMORA_CLIENT_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        QProcess search;
        search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zelmora VPN$"});
        QVERIFY(search.waitForFinished(20000));
        const QString id = QString::fromUtf8(search.readAllStandardOutput()).split(u'\n').value(0);
        QVERIFY(!id.isEmpty());
        QProcess xprop;
        xprop.start("xprop", {"-id", id, "_NET_WM_ICON"});
        QVERIFY(xprop.waitForFinished(10000));
        const QByteArray icon = xprop.readAllStandardOutput();
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        // The sizes follow the scale; 48 px is among them at each.
        QVERIFY2(icon.count("Icon (") >= 5 && icon.contains("(48 x 48)"),
                 icon.left(200).constData());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
