// Sign-in, sign-out, refresh and the refusals of requests that need a session.
#include "reference_backend.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

namespace {
const QString kPassword = QStringLiteral("Passw0rd!");

// Entries in "extra" are inserted last and replace defaults of the same name, so a caller can
// override the password as well as add fields.
QJsonObject account(const char* username, QJsonObject extra = {}) {
    QJsonObject object{{"username", username}, {"password", kPassword}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// One account for each login outcome under test. The expiry date is worked out as one day before
// the run, so it lies in the past whenever the tests run. free_user has no telegram_id here and
// can still sign in, so the unlinked account needs an explicit null.
QJsonObject seed() {
    const QString past = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate);
    return {
        {"accounts", QJsonArray{account("free_user"), account("inactive_user", {{"active", false}}),
                                account("expired_user", {{"expires_at", past}}),
                                account("unlinked_user", {{"telegram_id", QJsonValue::Null}})}}};
}
} // namespace

// The tests share one backend process and its log. Tokens handed out along the way are gathered in
// _secretsSeen, and the last test searches the log for them. QTest runs slots in the order of
// declaration, so that test has to stay at the end.
class TestBackendAuth : public QObject {
    Q_OBJECT

    ReferenceBackend _backend{{"--access-ttl", "600"}, seed()};
    QStringList _secretsSeen;

    // Signs in and notes both tokens for the final log check. Tests that get tokens from the
    // shared backend by another way add them to the list themselves.
    QJsonObject _login() {
        QJsonObject tokens = _backend.login("free_user", kPassword);
        _secretsSeen << tokens.value("access_token").toString()
                     << tokens.value("refresh_token").toString();
        return tokens;
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(_backend.start(error), qPrintable(error));
    }

    // The order of the checks is part of the contract: the password is tested before the state of
    // the account. inactive_user with the right password gets 403 ACCOUNT_INACTIVE, but with "x"
    // it gets the same 401 LOGIN_INVALID as an unknown name, so the state shows only to someone
    // who knows the password.
    void login_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("free account") << "free_user" << kPassword << 200 << "";
        QTest::newRow("user name is trimmed") << "  free_user " << kPassword << 200 << "";
        QTest::newRow("user name ignores case") << "FREE_user" << kPassword << 200 << "";
        QTest::newRow("wrong password") << "free_user"
                                        << "Passw0rd?" << 401 << "LOGIN_INVALID";
        // User names are trimmed and compared without case, while the password must match exactly:
        // one trailing space is enough for a 401.
        QTest::newRow("password is not trimmed")
            << "free_user" << kPassword + " " << 401 << "LOGIN_INVALID";
        QTest::newRow("unknown user") << "nobody" << kPassword << 401 << "LOGIN_INVALID";
        QTest::newRow("inactive account")
            << "inactive_user" << kPassword << 403 << "ACCOUNT_INACTIVE";
        QTest::newRow("inactive account, wrong password") << "inactive_user"
                                                          << "x" << 401 << "LOGIN_INVALID";
        QTest::newRow("expired account")
            << "expired_user" << kPassword << 403 << "ACCOUNT_INACTIVE";
        QTest::newRow("not linked to the bot")
            << "unlinked_user" << kPassword << 403 << "USER_NOT_LINKED";
        QTest::newRow("not linked, wrong password") << "unlinked_user"
                                                    << "x" << 401 << "LOGIN_INVALID";
    }
    void login() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        const auto reply =
            _backend.post("/oauth/zelmora/login", {{"username", username}, {"password", password}});
        QCOMPARE(reply.status, status);
        // The envelope repeats the HTTP status in "code", on refusals as well as on success.
        QCOMPARE(reply.envelope.value("code").toInt(), status);
        QVERIFY(reply.envelope.value("msg").isString());
        // On success the expected code is an empty string, so a 200 answer that carries an error
        // code fails here.
        QCOMPARE(reply.errorCode(), errorCode);
        QVERIFY(reply.contentType.startsWith("application/json"));
        if (status == 200)
            _secretsSeen << reply.data().value("access_token").toString()
                         << reply.data().value("refresh_token").toString();
    }

    // Two kinds of refusal share the code VALIDATION_ERROR. A body that is not a JSON object gets
    // 400 and names no fields; an object with missing or unusable fields gets 422 and names them.
    // An empty body counts as an empty object and so belongs to the second kind.
    void loginRefusesMalformedRequests_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty object")
            << QByteArray("{}") << 422 << QStringList{"password", "username"};
        QTest::newRow("no body") << QByteArray() << 422 << QStringList{"password", "username"};
        QTest::newRow("user name not text") << QByteArray("{\"username\": 5, \"password\": \"x\"}")
                                            << 422 << QStringList{"username"};
        QTest::newRow("blank user name")
            << QByteArray("{\"username\": \"  \", \"password\": \"x\"}") << 422
            << QStringList{"username"};
        QTest::newRow("broken JSON")
            << QByteArray("{\"username\": \"free_user\",") << 400 << QStringList{};
        QTest::newRow("JSON array") << QByteArray("[1, 2]") << 400 << QStringList{};
        QTest::newRow("not JSON at all")
            << QByteArray("username=free_user") << 400 << QStringList{};
    }
    void loginRefusesMalformedRequests() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, fields);
        // Sends raw bytes through call(), since post() takes JSON fields and could not produce a
        // broken body.
        const auto reply = _backend.call("POST", "/oauth/zelmora/login", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.envelope.value("code").toInt(), status);
        QCOMPARE(reply.errorCode(), QString("VALIDATION_ERROR"));
        // Lists are compared element by element, so the rows name "password" before "username", in
        // the order keys() returns them.
        QCOMPARE(reply.fieldErrors().keys(), fields);
    }

    // Signs in twice to the same account and compares the pairs: no token may repeat between the
    // two logins, nor may the access and refresh token of one login be equal.
    void loginIssuesFreshRandomTokens() {
        const QJsonObject first = _login();
        const QJsonObject second = _login();
        // The anchors make the pattern cover the whole token, so padding, other characters or a
        // different length fail.
        static const QRegularExpression token("^[A-Za-z0-9_-]{43}$");
        for (const QJsonObject& tokens : {first, second}) {
            QVERIFY(token.match(tokens.value("access_token").toString()).hasMatch());
            QVERIFY(token.match(tokens.value("refresh_token").toString()).hasMatch());
            // Must equal the --access-ttl value given to _backend above.
            QCOMPARE(tokens.value("expires_in").toInt(), 600);
            const QDateTime issued =
                QDateTime::fromString(tokens.value("issued_at").toString(), Qt::ISODate);
            // Has to come before the age check: secsTo() returns 0 for an invalid date, which
            // would pass as "less than 120 seconds old".
            QVERIFY(issued.isValid());
            // A time text without a zone would be parsed as local time, so this catches a missing
            // UTC mark even on a machine whose clock runs on UTC.
            QCOMPARE(issued.timeSpec(), Qt::UTC);
            // Allows two minutes in either direction, so a slow run or a small difference between
            // the clocks does not fail the test.
            QVERIFY(qAbs(issued.secsTo(QDateTime::currentDateTimeUtc())) < 120);
        }
        QVERIFY(first.value("access_token") != first.value("refresh_token"));
        QVERIFY(first.value("access_token") != second.value("access_token"));
        QVERIFY(first.value("refresh_token") != second.value("refresh_token"));
    }

    // AUTH_MISSING covers every request without a usable bearer token: no header, nothing after
    // "Bearer ", or another scheme. AUTH_INVALID means that a token was given but is not known.
    void sessionRefusals_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("no header") << QByteArray() << "AUTH_MISSING";
        QTest::newRow("empty bearer") << QByteArray("Bearer ") << "AUTH_MISSING";
        QTest::newRow("other scheme") << QByteArray("Basic Zm9vOmJhcg==") << "AUTH_MISSING";
        QTest::newRow("unknown token")
            << QByteArray("Bearer AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA") << "AUTH_INVALID";
    }
    void sessionRefusals() {
        QFETCH(QByteArray, authorization);
        QFETCH(QString, errorCode);
        ReferenceBackend::Headers headers;
        // An empty value stands for sending no header at all, not for a header with an empty
        // value.
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        const auto reply = _backend.call("GET", "/me", {}, headers);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.errorCode(), errorCode);
    }

    // Follows one session through three token pairs. The first refresh token buys the second pair
    // and the second buys the third; then the first is presented again.
    void refreshTokenIsSingleUse() {
        const QJsonObject first = _login();
        const auto refreshed = _backend.post("/oauth/zelmora/refresh",
                                             {{"refresh_token", first.value("refresh_token")}});
        QCOMPARE(refreshed.status, 200);
        const QJsonObject second = refreshed.data();
        _secretsSeen << second.value("access_token").toString()
                     << second.value("refresh_token").toString();
        QCOMPARE(second.value("expires_in").toInt(), 600);
        QVERIFY(second.value("access_token") != first.value("access_token"));
        QVERIFY(second.value("refresh_token") != first.value("refresh_token"));

        // The new access token works and the one it replaced does not.
        QCOMPARE(_backend.get("/me", second.value("access_token").toString()).status, 200);
        const auto old = _backend.get("/me", first.value("access_token").toString());
        QCOMPARE(old.status, 401);
        QCOMPARE(old.errorCode(), QString("AUTH_INVALID"));

        // Once the new pair has been used in turn, spending the old refresh token again is
        // refused and ends the whole session. (A repeat moments after the rotation, while the
        // new pair is unused, is the grace window's case: test_backend_limits.)
        const auto third = _backend.post("/oauth/zelmora/refresh",
                                         {{"refresh_token", second.value("refresh_token")}});
        QCOMPARE(third.status, 200);
        _secretsSeen << third.data().value("access_token").toString()
                     << third.data().value("refresh_token").toString();
        const auto reused = _backend.post("/oauth/zelmora/refresh",
                                          {{"refresh_token", first.value("refresh_token")}});
        QCOMPARE(reused.status, 401);
        QCOMPARE(reused.errorCode(), QString("REFRESH_INVALID"));
        // The third pair was valid until the replay. Its refusal shows that the replay ended the
        // session and was not merely turned down itself.
        QCOMPARE(_backend.get("/me", third.data().value("access_token").toString()).errorCode(),
                 QString("AUTH_INVALID"));
        // The newest refresh token is dead too, so the ended session cannot be revived and a new
        // login is needed.
        QCOMPARE(_backend
                     .post("/oauth/zelmora/refresh",
                           {{"refresh_token", third.data().value("refresh_token")}})
                     .errorCode(),
                 QString("REFRESH_INVALID"));

        // Other sessions of the same account are untouched.
        QCOMPARE(_backend.get("/me", _login().value("access_token").toString()).status, 200);
    }

    // A well-formed but unknown token is a matter of authentication and gets 401. An empty or
    // non-text token gets 422, and a body that cannot be parsed gets 400.
    void refreshRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("unknown token")
            << QByteArray("{\"refresh_token\": \"nope\"}") << 401 << "REFRESH_INVALID";
        QTest::newRow("empty token")
            << QByteArray("{\"refresh_token\": \"\"}") << 422 << "VALIDATION_ERROR";
        QTest::newRow("token not text")
            << QByteArray("{\"refresh_token\": 12}") << 422 << "VALIDATION_ERROR";
        QTest::newRow("broken JSON") << QByteArray("{\"refresh_token") << 400 << "VALIDATION_ERROR";
    }
    void refreshRefusals() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        const auto reply = _backend.call("POST", "/oauth/zelmora/refresh", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.errorCode(), errorCode);
    }

    // The access token belongs to a live session here, so the refusal comes from its kind and not
    // from its age: the two kinds are not interchangeable.
    void refreshWithAnAccessTokenIsRefused() {
        const QJsonObject tokens = _login();
        const auto reply = _backend.post("/oauth/zelmora/refresh",
                                         {{"refresh_token", tokens.value("access_token")}});
        QCOMPARE(reply.errorCode(), QString("REFRESH_INVALID"));
    }

    // One logout, made with the access token alone, ends both tokens of the pair.
    void logoutEndsTheSession() {
        const QJsonObject tokens = _login();
        const QString access = tokens.value("access_token").toString();
        const auto logout = _backend.post("/oauth/zelmora/logout", {}, access);
        QCOMPARE(logout.status, 200);
        QCOMPARE(_backend.get("/me", access).errorCode(), QString("AUTH_INVALID"));
        QCOMPARE(
            _backend
                .post("/oauth/zelmora/refresh", {{"refresh_token", tokens.value("refresh_token")}})
                .errorCode(),
            QString("REFRESH_INVALID"));
        // Logging out is not idempotent: the second attempt needs a live session like other
        // requests and is refused with AUTH_INVALID. Without a token the answer is AUTH_MISSING.
        QCOMPARE(_backend.post("/oauth/zelmora/logout", {}, access).errorCode(),
                 QString("AUTH_INVALID"));
        QCOMPARE(_backend.post("/oauth/zelmora/logout", {}).errorCode(), QString("AUTH_MISSING"));
    }

    // The lifetime is fixed when a backend starts, so this test runs its own with a lifetime of
    // one second. The shared one keeps 600 seconds, so its tokens do not run out during the other
    // tests.
    void expiredAccessTokenAndItsRefresh() {
        ReferenceBackend shortLived({"--access-ttl", "1"}, seed());
        QString error;
        QVERIFY2(shortLived.start(error), qPrintable(error));
        const QJsonObject tokens = shortLived.login("free_user", kPassword);
        QCOMPARE(tokens.value("expires_in").toInt(), 1);
        // Waits more than twice the one-second lifetime, which leaves room for timestamps in whole
        // seconds.
        QTest::qWait(2100);
        const auto expired = shortLived.get("/me", tokens.value("access_token").toString());
        QCOMPARE(expired.status, 401);
        // An expired token is told apart from an unknown one, and its refresh token still works
        // afterwards.
        QCOMPARE(expired.errorCode(), QString("AUTH_EXPIRED"));
        const auto refreshed = shortLived.post("/oauth/zelmora/refresh",
                                               {{"refresh_token", tokens.value("refresh_token")}});
        QCOMPARE(refreshed.status, 200);
        // The new access token also lives for one second only, so it is used straight away.
        QCOMPARE(shortLived.get("/me", refreshed.data().value("access_token").toString()).status,
                 200);
    }

    // Depends on the tests before it: run alone, it finds neither a login line in the log nor any
    // gathered token, and fails.
    void tokensNeverReachTheLog() {
        const QString log = _backend.output();
        // Shows that the log really holds the requests, so the search below does not pass on empty
        // output. Paths are logged with the /api/v1 prefix, which the calls in these tests leave
        // out.
        QVERIFY(log.contains("200 POST /api/v1/oauth/zelmora/login"));
        QVERIFY(_secretsSeen.size() > 4);
        for (const QString& secret : std::as_const(_secretsSeen)) {
            // Every string contains the empty string, so an empty entry would be reported below as
            // a leaked token. This check names the real cause, a token that was missing from a
            // reply.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!log.contains(secret), "a token was written to the log");
        }
    }
};

QTEST_GUILESS_MAIN(TestBackendAuth)
#include "test_backend_auth.moc"
