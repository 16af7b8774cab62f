#include "utils/text/text_direction.h"

#include <QTest>

class TestTextDirection : public QObject {
    Q_OBJECT
private slots:
    void firstCharacterDecides_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("expected");
        const int ltr = Qt::LeftToRight;
        const int rtl = Qt::RightToLeft;
        QTest::newRow("empty, default fallback") << QString() << ltr << ltr;
        QTest::newRow("empty, rtl fallback") << QString() << rtl << rtl;
        QTest::newRow("spaces only") << QStringLiteral("   \t\n") << rtl << rtl;
        QTest::newRow("spaces then Arabic") << QStringLiteral("  محمد") << ltr << rtl;
        QTest::newRow("Latin then Arabic") << QStringLiteral("a محمد") << rtl << ltr;
        QTest::newRow("digit then Arabic") << QStringLiteral("7 محمد") << rtl << ltr;
        QTest::newRow("punctuation first") << QStringLiteral("(محمد)") << rtl << ltr;
        QTest::newRow("leading BOM skipped") << QStringLiteral("\uFEFFمحمد") << ltr << rtl;
        QTest::newRow("BOM only") << QStringLiteral("\uFEFF \u00A0") << rtl << rtl;
        QTest::newRow("no-break and ideographic spaces")
            << QStringLiteral("\u00A0\u3000ש") << ltr << rtl;
        QTest::newRow("Hebrew") << QStringLiteral("שלום") << ltr << rtl;
        QTest::newRow("Syriac U+0700") << QStringLiteral("\u0700") << rtl << ltr;
        QTest::newRow("U+FB50") << QStringLiteral("\uFB50") << ltr << rtl;
        QTest::newRow("U+FEFC") << QStringLiteral("\uFEFC") << ltr << rtl;
        QTest::newRow("Arabic Extended-A U+08A0") << QStringLiteral("\u08A0") << ltr << rtl;
        QTest::newRow("Arabic Supplement end U+077F") << QStringLiteral("\u077F") << ltr << rtl;
        QTest::newRow("just past Arabic U+0780") << QStringLiteral("\u0780") << rtl << ltr;
        // A code point outside the BMP is one character, not two UTF-16 units.
        QTest::newRow("emoji then Arabic") << QStringLiteral("😀محمد") << rtl << ltr;
        QTest::newRow("Arabic mathematical U+1EE00")
            << QString::fromUcs4(U"\U0001EE00") << rtl << ltr;
    }
    void firstCharacterDecides() {
        QFETCH(QString, text);
        QFETCH(int, fallback);
        QFETCH(int, expected);
        QCOMPARE(int(directionForText(text, Qt::LayoutDirection(fallback))), expected);
    }

    void fallbackDefaultsToLeftToRight() {
        QCOMPARE(directionForText(QStringLiteral(" ")), Qt::LeftToRight);
    }
};

QTEST_GUILESS_MAIN(TestTextDirection)
#include "test_text_direction.moc"
