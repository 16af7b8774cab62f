#include "fake_clock.h"
#include "models/user_profile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <ctime>

using namespace std::chrono_literals;

namespace {

QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class TestUserProfile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A zone three hours east of UTC without daylight saving, so that local and UTC
        // readings of the same text are different instants.
        qputenv("TZ", "Asia/Baghdad");
        tzset();
        QCOMPARE(QDateTime(QDate(2026, 3, 1), QTime(13, 0), Qt::LocalTime).toUTC(),
                 utc(2026, 3, 1, 10, 0));
    }

    void readsEveryField() {
        const UserProfile profile = UserProfile::fromJson(object(R"({
            "id": 7, "username": "sara", "tier": "Premium",
            "premium_until": "2026-06-01T00:00:00Z", "expires_at": "2026-07-01T10:30:00+03:00",
            "preferred_protocol": "wireguard"})"));
        QCOMPARE(profile.id, 7);
        QCOMPARE(profile.username, "sara");
        QCOMPARE(profile.tier, "premium");
        QCOMPARE(profile.premiumUntil, utc(2026, 6, 1, 0, 0));
        QCOMPARE(profile.expiresAt, utc(2026, 7, 1, 7, 30));
        QCOMPARE(profile.preferredProtocol, "wireguard");
        QCOMPARE(profile.toString(), "UserProfile(sara, premium)");
    }

    void defaults() {
        const UserProfile profile = UserProfile::fromJson(object(R"({"username": null})"));
        QCOMPARE(profile.id, 0);
        QCOMPARE(profile.username, "");
        QCOMPARE(profile.tier, "free");
        QVERIFY(!profile.premiumUntil);
        QVERIFY(!profile.expiresAt);
        QVERIFY(!profile.preferredProtocol);
    }

    void id_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << QByteArray(R"({"id": 42})") << qint64(42);
        QTest::newRow("fraction is truncated") << QByteArray(R"({"id": 42.9})") << qint64(42);
        QTest::newRow("negative fraction toward zero")
            << QByteArray(R"({"id": -42.9})") << qint64(-42);
        QTest::newRow("text of digits") << QByteArray(R"({"id": "42"})") << qint64(42);
        QTest::newRow("text that is no number") << QByteArray(R"({"id": "4x2"})") << qint64(0);
        QTest::newRow("boolean") << QByteArray(R"({"id": true})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"id": null})") << qint64(0);
        QTest::newRow("huge number stays in range")
            << QByteArray(R"({"id": 1e300})") << std::numeric_limits<qint64>::max();
    }
    void id() {
        QFETCH(QByteArray, json);
        QTEST(UserProfile::fromJson(object(json)).id, "id");
    }

    void parseDate_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QDateTime>("instant"); // invalid: none
        QTest::addColumn<bool>("isUtc");

        QTest::newRow("Z is UTC") << QJsonValue("2026-03-01T10:00:00Z") << utc(2026, 3, 1, 10, 0)
                                  << true;
        QTest::newRow("offset is UTC, shifted")
            << QJsonValue("2026-03-01T10:00:00+02:00") << utc(2026, 3, 1, 8, 0) << true;
        QTest::newRow("negative compact offset")
            << QJsonValue("2026-03-01T10:00:00-0130") << utc(2026, 3, 1, 11, 30) << true;
        QTest::newRow("no zone is local, not converted")
            << QJsonValue("2026-03-01T13:00:00") << utc(2026, 3, 1, 10, 0) << false;
        QTest::newRow("microseconds keep the milliseconds")
            << QJsonValue("2026-03-01T10:00:00.123456Z") << utc(2026, 3, 1, 10, 0, 0, 123) << true;
        QTest::newRow("space separator")
            << QJsonValue("2026-03-01 10:00:00Z") << utc(2026, 3, 1, 10, 0) << true;
        QTest::newRow("date only is local midnight")
            << QJsonValue("2026-03-01") << utc(2026, 2, 28, 21, 0) << false;
        QTest::newRow("basic form")
            << QJsonValue("20260301T100000Z") << utc(2026, 3, 1, 10, 0) << true;
        QTest::newRow("no such day") << QJsonValue("2026-02-30T10:00:00Z") << QDateTime() << false;
        QTest::newRow("hour 25") << QJsonValue("2026-03-01T25:00:00Z") << QDateTime() << false;
        QTest::newRow("trailing garbage")
            << QJsonValue("2026-03-01T10:00:00Zjunk") << QDateTime() << false;
        QTest::newRow("empty text") << QJsonValue("") << QDateTime() << false;
        QTest::newRow("a number is none") << QJsonValue(1767225600) << QDateTime() << false;
        QTest::newRow("null is none") << QJsonValue(QJsonValue::Null) << QDateTime() << false;
    }
    void parseDate() {
        QFETCH(QJsonValue, value);
        QFETCH(QDateTime, instant);
        QFETCH(bool, isUtc);
        const auto parsed = UserProfile::parseDate(value);
        if (!instant.isValid()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->toUTC(), instant);
        QCOMPARE(parsed->timeSpec(), isUtc ? Qt::UTC : Qt::LocalTime);
    }

    // The same instant read once as UTC and once as local time is not the same profile.
    void equalityKeepsUtcAndLocalApart() {
        const UserProfile asUtc =
            UserProfile::fromJson(object(R"({"premium_until": "2026-03-01T10:00:00Z"})"));
        const UserProfile asLocal =
            UserProfile::fromJson(object(R"({"premium_until": "2026-03-01T13:00:00"})"));
        QCOMPARE(asUtc.premiumUntil->toMSecsSinceEpoch(),
                 asLocal.premiumUntil->toMSecsSinceEpoch());
        QVERIFY(!(asUtc == asLocal));
        QVERIFY(asUtc ==
                UserProfile::fromJson(object(R"({"premium_until": "2026-03-01T12:00:00+02:00"})")));
        QVERIFY(!(asUtc == UserProfile::fromJson(object(R"({})"))));
    }

    void isPremium_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("premium");
        // The clock stands at 2026-01-01T12:00:00Z.
        QTest::newRow("capitalised tier, end ahead")
            << QByteArray(R"({"tier": "Premium", "premium_until": "2026-02-01T00:00:00Z"})")
            << true;
        QTest::newRow("premium without end date") << QByteArray(R"({"tier": "premium"})") << true;
        QTest::newRow("ended one second ago")
            << QByteArray(R"({"tier": "premium", "premium_until": "2026-01-01T11:59:59Z"})")
            << false;
        QTest::newRow("ends exactly now")
            << QByteArray(R"({"tier": "premium", "premium_until": "2026-01-01T12:00:00Z"})")
            << false;
        QTest::newRow("local end compared as an instant: 14:59 local is 11:59 UTC")
            << QByteArray(R"({"tier": "premium", "premium_until": "2026-01-01T14:59:00"})")
            << false;
        QTest::newRow("local end ahead: 15:01 local is 12:01 UTC")
            << QByteArray(R"({"tier": "premium", "premium_until": "2026-01-01T15:01:00"})") << true;
        QTest::newRow("end as a number counts as none")
            << QByteArray(R"({"tier": "premium", "premium_until": 0})") << true;
        QTest::newRow("tier absent") << QByteArray(R"({})") << false;
        QTest::newRow("other tier with end ahead")
            << QByteArray(R"({"tier": "gold", "premium_until": "2027-01-01T00:00:00Z"})") << false;
    }
    void isPremium() {
        QFETCH(QByteArray, json);
        FakeClock clock;
        QTEST(UserProfile::fromJson(object(json)).isPremium(clock), "premium");
    }

    void isPremiumReadsTheClockAtEachCall() {
        FakeClock clock;
        const UserProfile profile = UserProfile::fromJson(
            object(R"({"tier": "premium", "premium_until": "2026-01-01T12:00:01Z"})"));
        QVERIFY(profile.isPremium(clock));
        clock.advance(1s);
        QVERIFY(!profile.isPremium(clock));
    }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "test_user_profile.moc"
