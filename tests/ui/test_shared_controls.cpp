/*
 * Tests shared QML controls one by one in a small window, and the set-up of the desktop window on
 * a plain QWindow. ControlHost wraps a snippet of QML in a mirrored window, loads it and finds
 * items by object name; the tests set properties or click, then read back what the control shows.
 * Animated controls are sampled during a change as well as after it, so those tests depend on the
 * durations used in the QML. Each test builds its own host, and nothing is shared between them.
 */
#include "app/view_setup.h"
#include "config/desktop_window.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The QML modules are linked in statically, so their plugins must be named here for "import
// Zelmora" to resolve in the loaded snippets.
Q_IMPORT_QML_PLUGIN(ZelmoraPlugin)
Q_IMPORT_QML_PLUGIN(ZelmoraAppPlugin)

namespace {

// Loads `body` inside a mirrored 420 × 400 window, as the application lays things out.
class ControlHost {
public:
    // The snippet is pasted into the inner Item, so it may hold several objects, as backButton()
    // does with a StackView and a Component. prepareViews() must run before the load that uses its
    // set-up. When the QML has an error there is no root object, window stays null and find()
    // answers null.
    explicit ControlHost(const QByteArray& body) {
        prepareViews(engine);
        engine.loadData("import QtQuick\nimport QtQuick.Controls\nimport Zelmora\n"
                        "Window { width: 420; height: 400; visible: true\n"
                        "Item { anchors.fill: parent; LayoutMirroring.enabled: true;"
                        " LayoutMirroring.childrenInherit: true\n" +
                        body + "\n}}");
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (window && !QTest::qWaitForWindowExposed(window))
            qWarning("control window not exposed");
    }
    QQuickItem* find(const char* name) const {
        return window ? window->findChild<QQuickItem*>(name) : nullptr;
    }
    void click(QQuickItem* item) {
        // The centre is mapped to scene coordinates, which are the window's own, so the click
        // lands right however deep the item is nested or mirrored.
        QTest::mouseClick(
            window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The engine owns the window it loaded and destroys it with itself; the pointer below, and the
    // items found through it, must not outlive the host.
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

} // namespace

class TestSharedControls : public QObject {
    Q_OBJECT
private slots:
    // Loading ignores taps and shows only the spinner; turning it off cross-fades back.
    void primaryButtonLoading() {
        // The snippet counts its own triggered signals in "presses", so the test can tell an
        // ignored tap from a handled one.
        ControlHost host("PrimaryButton { objectName: 'button'; width: 300; label: 'دخول';"
                         " iconName: 'login'; property int presses: 0; onTriggered: presses++ }");
        QQuickItem* button = host.find("button");
        QVERIFY(button);
        QCOMPARE(button->height(), 52.0);
        host.click(button);
        QCOMPARE(button->property("presses").toInt(), 1);

        button->setProperty("loading", true);
        // Clicked straight after loading is set, before the fade has run: taps must be refused
        // from the first moment, not once the spinner is fully shown.
        host.click(button);
        QCOMPARE(button->property("presses").toInt(), 1);
        QQuickItem* label = host.find("primaryButtonLabel");
        QQuickItem* spinner = host.find("primaryButtonSpinner");
        QTRY_VERIFY(!label->isVisible());
        QVERIFY(spinner->isVisible());
        QCOMPARE(spinner->opacity(), 1.0);

        button->setProperty("loading", false);
        // 90 ms is meant to fall inside the fade, where both parts are partly transparent. A much
        // shorter fade in the button would be over by now and fail the two checks below.
        QTest::qWait(90);
        QVERIFY(label->opacity() > 0 && label->opacity() < 1);
        QVERIFY(spinner->opacity() > 0 && spinner->opacity() < 1);
        QTRY_VERIFY(!spinner->isVisible());
        QCOMPARE(label->opacity(), 1.0);
        host.click(button);
        QCOMPARE(button->property("presses").toInt(), 2);
    }

    // A picture that cannot be loaded gives way to the gold shield of 0.75 × size; the badge
    // form keeps its ring.
    void logoFallback_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("badge") << false;
        QTest::newRow("full") << true;
    }
    void logoFallback() {
        QFETCH(bool, full);
        // The path names no bundled picture, which forces the load to fail; a file added under
        // that name would defeat the test.
        ControlHost host(QByteArray("AppLogo { objectName: 'logo'; size: 96; full: ") +
                         (full ? "true" : "false") +
                         "; picture: 'qrc:/Zelmora/assets/images/missing.png' }");
        QQuickItem* shield = host.find("shieldFallback");
        QVERIFY(shield);
        QTRY_VERIFY(shield->isVisible());
        // 0.75 × 96 = 72.
        QCOMPARE(shield->width(), 72.0);
        QVERIFY(!host.find("logoPicture")->isVisible());
        QCOMPARE(host.find("logoBadge")->isVisible(), !full);
    }

    // QTest looks up the table by the test's name plus "_data", so the same badge and full rows
    // are handed on here.
    void logoPicturesAreBundled_data() { logoFallback_data(); }
    void logoPicturesAreBundled() {
        QFETCH(bool, full);
        ControlHost host(QByteArray("AppLogo { objectName: 'logo'; size: 96; full: ") +
                         (full ? "true" : "false") + " }");
        QTRY_VERIFY(host.find("logoPicture")->isVisible());
        QVERIFY(!host.find("shieldFallback")->isVisible());
    }

    // No route to go back to: no button and no space; one pushed screen: a button that pops.
    void backButton() {
        // The empty transitions make push and pop immediate. The view registers itself as
        // NavigatorKey.navigator, which ties the back buttons to this stack instead of the
        // application's.
        ControlHost host(
            "StackView { id: nav; objectName: 'nav'; anchors.fill: parent\n"
            " initialItem: Row { AppBackButton { objectName: 'firstBack' } }\n"
            " function pushSecond() { push(second) }\n"
            " pushEnter: Transition {} pushExit: Transition {} popEnter: Transition {} popExit: "
            "Transition {}\n"
            " Component.onCompleted: NavigatorKey.navigator = nav }\n"
            "Component { id: second; Row { AppBackButton { objectName: 'secondBack' } } }");
        QQuickItem* nav = host.find("nav");
        QQuickItem* first = host.find("firstBack");
        QCOMPARE(first->width(), 0.0);
        QCOMPARE(first->height(), 0.0);
        QVERIFY(!first->isVisible());
        QCOMPARE(first->property("text").toString(), QStringLiteral("رجوع"));

        QMetaObject::invokeMethod(nav, "pushSecond");
        QTRY_COMPARE(nav->property("depth").toInt(), 2);
        QQuickItem* back = nullptr;
        // The second screen is created by the push, so the lookup is repeated inside the wait and
        // the found item is kept for the click.
        QTRY_VERIFY((back = host.find("secondBack")) && back->isVisible());
        QCOMPARE(back->width(), 40.0);
        QTest::qWait(400);
        host.click(back);
        QTRY_COMPARE(nav->property("depth").toInt(), 1);
    }

    // A new glow colour fades in over 600 ms rather than jumping.
    void backgroundGlowAnimates() {
        ControlHost host("GradientBackground { objectName: 'background'; anchors.fill: parent }");
        QQuickItem* background = host.find("background");
        // glowColor is the target and takes a new value at once; shownGlow is the colour on
        // screen, which follows it, so the animation is watched there.
        const QColor start = background->property("shownGlow").value<QColor>();
        QCOMPARE(start, QColor(0xC4, 0xAE, 0x62));
        background->setProperty("glowColor", QColor(Qt::red));
        // 250 ms into a 600 ms fade leaves room on both sides, so a slow machine should still
        // catch a colour between the two.
        QTest::qWait(250);
        const QColor middle = background->property("shownGlow").value<QColor>();
        QVERIFY(middle != start && middle != QColor(Qt::red));
        QTRY_COMPARE(background->property("shownGlow").value<QColor>(), QColor(Qt::red));
        QCOMPARE(host.find("backgroundGlow")->property("color").value<QColor>(), QColor(Qt::red));
    }

    // A field follows its own direction, not the mirrored layout; obscured text turns input
    // suggestions off.
    void textField_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("suggestions");
        QTest::newRow("left to right")
            << QByteArray("textDirection: Qt.LeftToRight") << int(Qt::AlignLeft) << true;
        QTest::newRow("interface direction")
            << QByteArray("label: 'الاسم'") << int(Qt::AlignRight) << true;
        // The two leading spaces do not settle the direction: the first letter is Arabic, so the
        // field aligns right although left to right is given as the fallback.
        QTest::newRow("from Arabic content")
            << QByteArray("textDirection: TextDirection.of('  محمد', Qt.LeftToRight)")
            << int(Qt::AlignRight) << true;
        QTest::newRow("obscured") << QByteArray("textDirection: Qt.LeftToRight; obscure: true")
                                  << int(Qt::AlignLeft) << false;
    }
    void textField() {
        QFETCH(QByteArray, options);
        QFETCH(int, alignment);
        QFETCH(bool, suggestions);
        ControlHost host("AppTextField { objectName: 'field'; width: 320; " + options + " }");
        QQuickItem* input = host.find("fieldInput");
        QVERIFY(input);
        // The effective alignment is the one applied after mirroring. Reading horizontalAlignment
        // instead could miss a left-to-right field being flipped to the right by the window.
        QCOMPARE(input->property("effectiveHorizontalAlignment").toInt(), alignment);
        const int hints = input->property("inputMethodHints").toInt();
        QCOMPARE(!(hints & Qt::ImhNoPredictiveText), suggestions);
    }

    // Whatever state the window was left in, set-up brings it back to its start shape: 420 wide,
    // 800 tall or what the screen's free area leaves beside the room kept for a title bar and
    // borders (36 px), but not below 680; centred across, titled, 380 × 680 to 520 × 1000,
    // shown, and not maximizable.
    void desktopWindow_data() {
        QTest::addColumn<int>("before");
        QTest::newRow("normal") << int(Qt::WindowNoState);
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
        QTest::newRow("minimized") << int(Qt::WindowMinimized);
    }
    void desktopWindow() {
        QFETCH(int, before);
        QWindow window;
        // 900 × 300 is wider and lower than the limits checked below, so neither dimension can
        // pass by being left alone.
        window.resize(900, 300);
        window.setWindowStates(Qt::WindowStates(before));
        setupDesktopWindow(window);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
        const QRect area = window.screen()->availableGeometry();
        QCOMPARE(window.width(), 420);
        // A free area 1040 px high leaves 1004 and gives 800; 768 leaves 732 and gives 732; 700
        // leaves 664 and gives 680.
        QCOMPARE(window.height(), std::clamp(area.height() - 36, 680, 800));
        QCOMPARE(window.title(), QStringLiteral("Zelmora VPN"));
        QCOMPARE(window.minimumSize(), QSize(380, 680));
        QCOMPARE(window.maximumSize(), QSize(520, 1000));
        QVERIFY(!(window.flags() & Qt::WindowMaximizeButtonHint));
        // The gap on the left must equal the gap on the right. QRect::right() is the last pixel
        // inside, hence the - 1: in an area 1280 wide from 0, x is 430 and the other side is 1279
        // - 849 = 430.
        QCOMPARE(window.x() - area.x(), area.right() - (window.x() + window.width() - 1));
        QVERIFY(area.contains(window.position()));

        // Dropping the maximize button does not stop a maximize asked for in code or by the window
        // manager, so the set-up must keep working after it returns and restore the normal state.
        window.showMaximized();
        QTRY_COMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
    }
};

QTEST_MAIN(TestSharedControls)
#include "test_shared_controls.moc"
