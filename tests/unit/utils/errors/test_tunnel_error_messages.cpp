// What the user reads for each failure of the tunnel service: one Arabic sentence per code the
// service sends (and per failure of the plug-in's own), each saying what to do.
#include "platform/tunnel_plugin.h"
#include "tunnel_failure.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(TunnelFailure)

class TestTunnelErrorMessages : public QObject {
    Q_OBJECT
private slots:
    void everyCodeHasItsOwnSentence_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mentions"); // what the sentence must name; empty: nothing
        const auto row = [](TunnelFailure failure, const char* mentions) {
            const QString code = failureCode(failure);
            QTest::newRow(qPrintable(code)) << code << QString::fromUtf8(mentions);
        };
        row(TunnelFailure::Internal, "");
        row(TunnelFailure::BadRequest, "حدّث");
        row(TunnelFailure::ConfigRefused, "سيرفراً آخر");
        row(TunnelFailure::Engine, "WireGuard");
        row(TunnelFailure::Dns, "DNS");
        row(TunnelFailure::AccessDenied, "sudo usermod -aG zelmora $USER");
        row(TunnelFailure::NotOwner, "مستخدم آخر");
        QTest::newRow("service not installed or not running")
            << TunnelErrorMessages::unreachable << "sudo systemctl start zelmora-tunneld";
        QTest::newRow("service not answering") << TunnelErrorMessages::noAnswer << "";
    }
    void everyCodeHasItsOwnSentence() {
        QFETCH(QString, code);
        QFETCH(QString, mentions);
        const QString sentence = TunnelErrorMessages::forCode(code);
        QVERIFY(!sentence.isEmpty());
        QVERIFY2(sentence.contains(mentions), qPrintable(sentence));
        if (code != TunnelErrorMessages::internal)
            QVERIFY(sentence != TunnelErrorMessages::forCode(TunnelErrorMessages::internal));
        // The plug-in's failure reads the sentence; the English detail stays beside it.
        const TunnelPluginError error(code, QStringLiteral("English detail for the log"));
        QCOMPARE(QString::fromUtf8(error.what()), sentence);
        QVERIFY(!QString::fromUtf8(error.what()).contains("English"));
        QCOMPARE(error.detail(), QStringLiteral("English detail for the log"));
        QCOMPARE(error.code(), code);
    }

    void unknownCodeReadsAsInternal() {
        QCOMPARE(TunnelErrorMessages::forCode(QStringLiteral("from-a-newer-service")),
                 TunnelErrorMessages::forCode(TunnelErrorMessages::internal));
        QCOMPARE(TunnelErrorMessages::forCode(QString()),
                 TunnelErrorMessages::forCode(TunnelErrorMessages::internal));
    }
};

QTEST_GUILESS_MAIN(TestTunnelErrorMessages)
#include "test_tunnel_error_messages.moc"
