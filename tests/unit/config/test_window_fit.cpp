#include "config/desktop_window_fit.h"

#include <QTest>

// Where the window starts on screens of every kind: laptops with a panel, scaled screens, and
// screens smaller than the window's smallest size.
class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void fitsIntoTheFreeArea_data() {
        QTest::addColumn<QRect>("freeArea");
        QTest::addColumn<QRect>("expected");
        // 1280 × 800 with a 28 px top panel: the full height does not fit, the window takes
        // what there is below the panel, title bar included.
        QTest::newRow("laptop, top panel") << QRect(0, 28, 1280, 772) << QRect(430, 60, 420, 736);
        QTest::newRow("laptop, bottom panel") << QRect(0, 0, 1280, 760) << QRect(430, 32, 420, 724);
        QTest::newRow("large screen: wanted size, centred")
            << QRect(0, 0, 1920, 1050) << QRect(750, 139, 420, 800);
        QTest::newRow("second screen to the right")
            << QRect(1920, 30, 1920, 1050) << QRect(2670, 169, 420, 800);
        // 1080p at scale 1.5 is 1280 × 720 logical; at scale 2, 960 × 540.
        QTest::newRow("scale 1.5") << QRect(0, 0, 1280, 720) << QRect(430, 32, 420, 684);
        QTest::newRow("scale 1.5, panel: smallest size at the top")
            << QRect(0, 32, 1280, 688) << QRect(430, 64, 420, 680);
        QTest::newRow("scale 2: smallest size at the top")
            << QRect(0, 0, 960, 540) << QRect(270, 32, 420, 680);
        QTest::newRow("narrow: smallest width at the left")
            << QRect(0, 0, 360, 1000) << QRect(4, 114, 380, 800);
    }
    void fitsIntoTheFreeArea() {
        QFETCH(QRect, freeArea);
        QFETCH(QRect, expected);
        const QMargins frame(4, 32, 4, 4);
        const QRect fitted =
            fittedWindowGeometry(freeArea, frame, {420, 800}, {380, 680}, {520, 1000});
        QCOMPARE(fitted, expected);
        // The title bar is always on the free area.
        QVERIFY(freeArea.contains(fitted.marginsAdded(frame).topLeft()));
        const bool smallestFits = freeArea.width() >= 380 + 8 && freeArea.height() >= 680 + 36;
        QCOMPARE(freeArea.contains(fitted.marginsAdded(frame)), smallestFits);
    }
};

QTEST_APPLESS_MAIN(TestWindowFit)
#include "test_window_fit.moc"
