#include "fake_clock.h"
#include "models/auth_tokens.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestAuthTokens : public QObject {
    Q_OBJECT
private slots:
    void readsExpiresIn_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << R"({"expires_in": 3600})" << qint64(3600);
        QTest::newRow("fraction keeps the integer part")
            << R"({"expires_in": 3600.9})" << qint64(3600);
        QTest::newRow("text") << R"({"expires_in": "900"})" << qint64(900);
        QTest::newRow("text that is not a number") << R"({"expires_in": "soon"})" << qint64(1800);
        QTest::newRow("fractional text") << R"({"expires_in": "90.5"})" << qint64(1800);
        QTest::newRow("null") << R"({"expires_in": null})" << qint64(1800);
        QTest::newRow("missing") << R"({})" << qint64(1800);
        QTest::newRow("boolean") << R"({"expires_in": true})" << qint64(1800);
        QTest::newRow("absurdly large") << R"({"expires_in": 1e300})" << qint64(1800);
        QTest::newRow("absurdly large text")
            << R"({"expires_in": "1225340320505047732"})" << qint64(1800);
    }
    void readsExpiresIn() {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        QJsonObject value = object(json.toUtf8());
        value.insert("access_token", "A");
        value.insert("refresh_token", "R");
        QCOMPARE(AuthTokens::fromJson(value).expiresIn(), expected);
    }

    void onlyTheTwoTokensGiveDefaultLifetimeIssuedNow() {
        FakeClock clock;
        const auto tokens = AuthTokens::fromJson(
            object(R"({"access_token": "A", "refresh_token": "R", "other": 1})"), clock);
        QCOMPARE(tokens.accessToken(), "A");
        QCOMPARE(tokens.refreshToken(), "R");
        QCOMPARE(tokens.expiresIn(), 1800);
        QCOMPARE(tokens.issuedAt(), clock.now());
    }

    void readsIssuedAt_data() {
        QTest::addColumn<QJsonValue>("issuedAt");
        QTest::addColumn<QDateTime>("expected"); // invalid: the clock's now
        QTest::newRow("UTC stays UTC")
            << QJsonValue("2025-03-04T05:06:07.123Z")
            << QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123), Qt::UTC);
        QTest::newRow("local without suffix")
            << QJsonValue("2025-03-04T05:06:07.000")
            << QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
        QTest::newRow("offset") << QJsonValue("2025-03-04T07:06:07+02:00")
                                << QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
        QTest::newRow("not a date") << QJsonValue("yesterday") << QDateTime();
        QTest::newRow("not text") << QJsonValue(12345) << QDateTime();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QDateTime();
    }
    void readsIssuedAt() {
        QFETCH(QJsonValue, issuedAt);
        QFETCH(QDateTime, expected);
        FakeClock clock;
        const auto tokens = AuthTokens::fromJson(
            {{"access_token", "A"}, {"refresh_token", "R"}, {"issued_at", issuedAt}}, clock);
        QCOMPARE(tokens.issuedAt(), expected.isValid() ? expected : clock.now());
        if (expected.isValid() && expected.timeSpec() == Qt::UTC &&
            issuedAt.toString().endsWith('Z'))
            QCOMPARE(tokens.issuedAt().timeSpec(), Qt::UTC);
    }

    void missingTokensAreFormatErrors_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty access token") << R"({"access_token": "", "refresh_token": "R"})"
                                            << "access_token missing";
        QTest::newRow("access token not text") << R"({"access_token": 5, "refresh_token": "R"})"
                                               << "access_token missing";
        QTest::newRow("absent refresh token") << R"({"access_token": "A"})"
                                              << "refresh_token missing";
        QTest::newRow("both missing") << R"({})"
                                      << "access_token missing";
    }
    void missingTokensAreFormatErrors() {
        QFETCH(QString, json);
        QFETCH(QString, message);
        try {
            AuthTokens::fromJson(object(json.toUtf8()));
            QFAIL("no format error");
        } catch (const FormatException& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void accessExpiryHasThirtySecondMargin() {
        FakeClock clock;
        const AuthTokens tokens("A", "R", 60, clock.now());
        QVERIFY(!tokens.isAccessExpired(clock));
        QVERIFY(tokens.expiresWithin(120s, clock));
        clock.advance(30s); // exactly at expiry - margin: not yet "after"
        QVERIFY(!tokens.isAccessExpired(clock));
        clock.advance(1ms);
        QVERIFY(tokens.isAccessExpired(clock));
        QCOMPARE(tokens.accessExpiresAt(), tokens.issuedAt().addSecs(60));
    }

    void refreshExpiresSevenDaysAfterIssueWhateverTheLifetime() {
        FakeClock clock;
        const AuthTokens tokens("A", "R", 99999999, clock.now());
        clock.advance(7 * 24h);
        QVERIFY(!tokens.isRefreshExpired(clock));
        clock.advance(1s);
        QVERIFY(tokens.isRefreshExpired(clock));
    }

    void jsonRoundTripKeepsEveryField_data() {
        QTest::addColumn<QDateTime>("issuedAt");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 67), Qt::UTC)
                             << "2026-01-02T03:04:05.067Z";
        QTest::newRow("local") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime)
                               << "2026-01-02T03:04:05.000";
    }
    void jsonRoundTripKeepsEveryField() {
        QFETCH(QDateTime, issuedAt);
        QFETCH(QString, text);
        const AuthTokens tokens("access", "refresh", 900, issuedAt);
        const QJsonObject json = tokens.toJson();
        QCOMPARE(json.value("issued_at").toString(), text);
        QCOMPARE(json.value("expires_in").toInteger(), 900);
        QCOMPARE(json.keys().size(), 4);
        const auto back = AuthTokens::fromJson(json);
        QCOMPARE(back, tokens);
        QCOMPARE(back.issuedAt().timeSpec(), issuedAt.timeSpec());
    }

    void textFormNeverShowsTheTokens() {
        const AuthTokens tokens("secret-access", "secret-refresh", 900,
                                QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(tokens.toString(),
                 "AuthTokens(expiresIn: 900, issuedAt: 2026-01-02T03:04:05.000Z)");
    }
};

QTEST_GUILESS_MAIN(TestAuthTokens)
#include "test_auth_tokens.moc"
