/*
 * Builds check results by hand, has ProtectionTexts::checkDetail() turn them into an Arabic
 * sentence and examines that text. One test looks for the exact wording of a handshake's age, the
 * other asks Qt where the sentence may wrap. Both hand over the check and a tunnel status that
 * holds the same check.
 */
#include "app/protection_texts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTextBoundaryFinder>

// The protection screen's sentences built from a check's facts.
class TestProtectionTexts : public QObject {
    Q_OBJECT
private slots:
    // Arabic counts: the word for seconds agrees with the number (two, three to ten, eleven on).
    void handshakeAgeAgreesWithItsNumber_data() {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("0") << 0 << "قبل أقل من ثانية";
        // One and two are said by the noun's own form, without a digit.
        QTest::newRow("1") << 1 << "قبل ثانية";
        QTest::newRow("2") << 2 << "قبل ثانيتين";
        QTest::newRow("3") << 3 << "قبل 3 ثوانٍ";
        QTest::newRow("10") << 10 << "قبل 10 ثوانٍ";
        QTest::newRow("11") << 11 << "قبل 11 ثانية";
        QTest::newRow("42") << 42 << "قبل 42 ثانية";
        // The last two digits decide: 103 leaves 3, so it takes the plural of 3 to 10, while 42
        // takes the singular as 11 does.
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
        // The words before the phrase and the semicolon after it pin both ends, so a longer or
        // shorter wording can't match by accident.
        QVERIFY2(detail.contains("آخر مصافحة مع السيرفر " + phrase + "؛"), qPrintable(detail));
    }

    // A program name, a path or an address is kept on one line: a narrow window wraps the
    // Arabic around it, never inside it ("(/etc/" on one line and "resolv.conf)" on the next).
    void namesAreNeverBrokenAcrossLines_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("address");
        QTest::newRow("resolv.conf") << "resolv.conf"
                                     << "10.66.0.1";
        QTest::newRow("systemd-resolved") << "resolvectl"
                                          << "fd66::1";
        QTest::newRow("resolvconf") << "resolvconf"
                                    << "fd00:79:0:0:0:0:0:53";
    }
    void namesAreNeverBrokenAcrossLines() {
        QFETCH(QString, method);
        QFETCH(QString, address);
        ProtectionCheckResult dns{
            "dns",
            ProtectionCheckResult::Result::Ok,
            {{"method", method},
             {"servers", QJsonArray{QJsonObject{{"address", address}, {"path", "tunnel"}}}}}};
        ProtectionStatus status;
        status.state = ProtectionStatus::State::Tunnel;
        status.checks = {dns};
        const QString detail = ProtectionTexts::checkDetail(dns, status);
        // The finder gives each place where Unicode's rules allow a break, whatever the window's
        // width, so no layout is needed. The end of the text is a boundary too but splits nothing,
        // hence the stop at size().
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, detail);
        for (qsizetype at = lines.toNextBoundary(); at > 0 && at < detail.size();
             at = lines.toNextBoundary()) {
            // U+2066 opens a left-to-right isolate and U+2069 closes it. The search starts at at -
            // 1 because a break falls before the character at that index. With an isolate from 5
            // to 17, a break at 10 finds opened 5 and closed -1 and fails; one at 18 finds closed
            // 17 and passes.
            const qsizetype opened = detail.lastIndexOf(QChar(0x2066), at - 1);
            const qsizetype closed = detail.lastIndexOf(QChar(0x2069), at - 1);
            QVERIFY2(opened < 0 || closed > opened,
                     qPrintable(QString("a line may break at %1 inside: %2").arg(at).arg(detail)));
        }
    }
};

QTEST_GUILESS_MAIN(TestProtectionTexts)
#include "test_protection_texts.moc"
