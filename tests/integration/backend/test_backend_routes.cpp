// The envelope on every route, the session requirement and the remote configuration.
#include "reference_backend.h"

#include <QTest>

namespace {
// Seed for the one backend the tests share. Only android has an entry under platforms, while
// latest_build and store_url sit above it, so mobileConfig can tell the three sources apart: the
// android row reads min_build 3 from its own entry, both rows read latest_build 5 from the top
// level, and ios reads min_build 1, which is not in this seed and so comes from the backend's
// defaults.
QJsonObject seed() {
    return {{"mobile_config",
             QJsonObject{{"latest_build", 5},
                         {"store_url", "https://store.example.test/zelmora"},
                         {"platforms",
                          QJsonObject{{"android", QJsonObject{{"min_build", 3},
                                                              {"maintenance_enabled", true},
                                                              {"maintenance_message",
                                                               QJsonObject{{"ar", "صيانة"}}}}}}}}}};
}
} // namespace

// The tests never log in, so each call arrives without a session, and one running backend can
// serve all rows in any order.
class TestBackendRoutes : public QObject {
    Q_OBJECT

    ReferenceBackend _backend{{}, seed()};

private slots:
    // Qt Test runs this once before the first test. If the backend cannot start, the check fails
    // with its error text and the other tests do not run.
    void initTestCase() {
        QString error;
        QVERIFY2(_backend.start(error), qPrintable(error));
    }

    void everySessionRouteNeedsASession_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // The method is wrapped in QByteArray because a plain literal is stored in the row as a
        // QString, which would not match the column's type. The path column is a QString, so plain
        // literals suit it.
        QTest::newRow("profile") << QByteArray("GET") << "/me";
        QTest::newRow("catalogue") << QByteArray("GET") << "/me/servers?protocol=wireguard";
        QTest::newRow("keys") << QByteArray("GET") << "/me/keys";
        QTest::newRow("provisioning") << QByteArray("PUT") << "/me/keys/free-1/wireguard";
        QTest::newRow("logout") << QByteArray("POST") << "/oauth/zelmora/logout";
    }
    void everySessionRouteNeedsASession() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const auto reply = _backend.call(method, path);
        QCOMPARE(reply.status, 401);
        // The status alone would not say why the call was refused; the error code ties the 401 to
        // the missing session.
        QCOMPARE(reply.errorCode(), QString("AUTH_MISSING"));
    }

    void mobileConfig_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("minBuild");
        QTest::addColumn<bool>("maintenance");
        // The seed has no ios entry, so the build limit and the maintenance flag are the backend's
        // own values.
        QTest::newRow("seeded defaults") << "ios" << 1 << false;
        QTest::newRow("platform override") << "android" << 3 << true;
    }
    void mobileConfig() {
        QFETCH(QString, platform);
        QFETCH(int, minBuild);
        QFETCH(bool, maintenance);
        const auto reply = _backend.get("/mobile/config?platform=" + platform);
        QCOMPARE(reply.status, 200);
        const QJsonObject config = reply.data();
        QCOMPARE(config.value("is_active"), QJsonValue(true));
        QCOMPARE(config.value("min_build").toInt(), minBuild);
        QCOMPARE(config.value("latest_build").toInt(), 5);
        QCOMPARE(config.value("store_url").toString(),
                 QString("https://store.example.test/zelmora"));
        // Compared as a JSON value and not through toBool(), which turns a missing member or a
        // string into false and would let the ios row pass without the member.
        QCOMPARE(config.value("maintenance_enabled"), QJsonValue(maintenance));
        // The seed gives no version name, so only the type is checked.
        QVERIFY(config.value("latest_version_name").isString());
        // Only the android row expects maintenance, and only its seed entry carries a message to
        // compare.
        if (maintenance)
            QCOMPARE(config.value("maintenance_message")["ar"].toString(), QString("صيانة"));
    }

    void mobileConfigNeedsAPlatform_data() {
        QTest::addColumn<QString>("query");
        // This row sends no query at all, while the next one names the parameter but leaves its
        // value empty; both must be refused.
        QTest::newRow("no platform") << "";
        QTest::newRow("empty platform") << "?platform=";
        // The value is "../" with its slash percent-encoded, so it stays inside the query value
        // and tests the check on the platform name itself.
        QTest::newRow("odd platform") << "?platform=..%2F";
    }
    void mobileConfigNeedsAPlatform() {
        QFETCH(QString, query);
        const auto reply = _backend.get("/mobile/config" + query);
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.errorCode(), QString("VALIDATION_ERROR"));
    }

    void unknownRoutesGetAnEnvelope_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown path") << QByteArray("GET") << "/nothing/here" << 404;
        QTest::newRow("outside the API") << QByteArray("GET") << "//index.html" << 404;
        // GET /me is a real route that answers 401 without a session. DELETE on the same path must
        // give 405 instead, so the method is judged before the session.
        QTest::newRow("wrong method") << QByteArray("DELETE") << "/me" << 405;
        QTest::newRow("GET on a POST route") << QByteArray("GET") << "/oauth/zelmora/login" << 405;
    }
    void unknownRoutesGetAnEnvelope() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        const auto reply = _backend.call(method, path);
        QCOMPARE(reply.status, status);
        // The envelope repeats the HTTP status in its code member, and the two must agree.
        QCOMPARE(reply.envelope.value("code").toInt(), status);
        // Any error code will do here; the test fixes only that there is one.
        QVERIFY(!reply.errorCode().isEmpty());
        QVERIFY(reply.contentType.startsWith("application/json"));
    }
};

// Creates a QCoreApplication, which gives the network calls their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestBackendRoutes)
#include "test_backend_routes.moc"
