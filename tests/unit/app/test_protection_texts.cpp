#include "app/protection_texts.h"

#include <QJsonObject>
#include <QTest>

// The protection screen's sentences built from a check's facts.
class TestProtectionTexts : public QObject {
    Q_OBJECT
private slots:
    // Arabic counts: the word for seconds agrees with the number (two, three to ten, eleven on).
    void handshakeAgeAgreesWithItsNumber_data() {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("0") << 0 << "قبل أقل من ثانية";
        QTest::newRow("1") << 1 << "قبل ثانية";
        QTest::newRow("2") << 2 << "قبل ثانيتين";
        QTest::newRow("3") << 3 << "قبل 3 ثوانٍ";
        QTest::newRow("10") << 10 << "قبل 10 ثوانٍ";
        QTest::newRow("11") << 11 << "قبل 11 ثانية";
        QTest::newRow("42") << 42 << "قبل 42 ثانية";
        QTest::newRow("103") << 103 << "قبل 103 ثوانٍ";
    }
    void handshakeAgeAgreesWithItsNumber() {
        QFETCH(int, age);
        QFETCH(QString, phrase);
        ProtectionCheckResult engine{
            "engine",
            ProtectionCheckResult::Result::Ok,
            {{"kind", "kernel"}, {"handshakeAge", age}, {"received", 0}, {"sent", 0}}};
        ProtectionStatus status;
        status.state = ProtectionStatus::State::Tunnel;
        status.checks = {engine};
        const QString detail = ProtectionTexts::checkDetail(engine, status);
        QVERIFY2(detail.contains("آخر مصافحة مع السيرفر " + phrase + "؛"), qPrintable(detail));
    }
};

QTEST_GUILESS_MAIN(TestProtectionTexts)
#include "test_protection_texts.moc"
