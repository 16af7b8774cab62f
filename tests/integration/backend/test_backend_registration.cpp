// The registration road: bot link, the development stand-in for the bot, and account creation
// with the one-time key.
#include "reference_backend.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/register_error_messages.h"
#include "utils/links/register_deep_link.h"

#include <QTest>
#include <QUrlQuery>

namespace {
const QString kBotLink = QStringLiteral("https://t.me/ZelmoraTestBot");

// The account that others collide with. Its user name, phone number and telegram id each back one
// duplicate refusal further down, so changing a value here means changing the matching test.
QJsonObject seed() {
    return {{"accounts", QJsonArray{QJsonObject{{"username", "taken_user"},
                                                {"password", "Passw0rd!"},
                                                {"phone_number", "+964 770 123 4567"},
                                                {"telegram_id", "5550001"}}}}};
}

// Passes every field rule, but its phone number is fixed. Tests that expect success replace that
// number first, since a second account with the same one would be refused.
QJsonObject validForm() {
    return {{"username", "new_user"},
            {"password", "Secret123"},
            {"first_name", "Ahmed"},
            {"last_name", "Kareem"},
            {"phone_number", "+964 771 000 0001"}};
}

// Works on its own copy of the form, so calls can be nested and the caller's object stays as it
// was. Only an undefined value removes the field. A default QJsonValue() is null, not undefined,
// and is therefore sent as JSON null.
QJsonObject with(QJsonObject form, const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        form.remove(key);
    else
        form.insert(key, value);
    return form;
}

// Restores the padding the link leaves out, then decodes to UTF-8 text. The Arabic name used below
// is 8 bytes, which encode to 11 characters, so one equals sign is added; "O'Neil" is 6 bytes,
// gives 8 characters and needs none.
QString decodeName(QString text) {
    while (text.size() % 4)
        text += u'=';
    return QString::fromUtf8(
        QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding));
}
} // namespace

class TestBackendRegistration : public QObject {
    Q_OBJECT

    ReferenceBackend _backend{{"--bot-link", kBotLink, "--dev-bot"}, seed()};
    // Keys handed out during the run, kept so that keysNeverReachTheLog can search for them.
    QStringList _keysSeen;
    // Raised before each use, so the first number ends in 0101. fieldRefusals also builds its user
    // names from it.
    int _phoneCounter = 100;

    // A registration key from the bot stand-in.
    QString _issueKey(const QJsonObject& body = {}) {
        const auto reply = _backend.post("//dev/bot/register-link", body);
        const QString key = reply.data().value("key").toString();
        // Recorded even when the reply held no key; the empty entry then fails the last test.
        _keysSeen << key;
        return key;
    }
    ReferenceBackend::Reply _register(const QJsonObject& form, const QString& key) {
        ReferenceBackend::Headers headers;
        // A null key means the header is left out altogether, while an empty or blank one is still
        // sent. The refusal rows depend on that difference.
        if (!key.isNull())
            headers.append({"register-key", key.toLatin1()});
        return _backend.post("/oauth/zelmora/register", form, {}, headers);
    }
    QString _freshPhone() {
        // Pads the counter to four digits, for example 0771 555 0101. The prefix differs from the
        // numbers in validForm, the seed and the row with spaces, so they cannot clash.
        return QStringLiteral("0771 555 %1").arg(++_phoneCounter, 4, 10, QChar('0'));
    }

private slots:
    void initTestCase() {
        QString error;
        // If this fails, Qt Test skips the remaining test functions, so they need not check that
        // the backend is running.
        QVERIFY2(_backend.start(error), qPrintable(error));
    }

    void generateRegisterLinkGivesTheBotLink() {
        const auto reply = _backend.post("/oauth/zelmora/generate-register-link", {});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("bot_link").toString(), kBotLink);
    }

    void botStandInIssuesTheReturningLink() {
        const auto reply = _backend.post("//dev/bot/register-link",
                                         {{"first_name", "محمد"}, {"last_name", "O'Neil"}});
        QCOMPARE(reply.status, 200);
        const QString key = reply.data().value("key").toString();
        // This request bypasses _issueKey, so the key has to be recorded by hand.
        _keysSeen << key;
        QVERIFY(key.size() >= 32);
        const QUrl link(reply.data().value("link").toString());
        QCOMPARE(link.scheme(), QString("zelmora"));
        QCOMPARE(link.host(), QString("app"));
        QCOMPARE(link.path(), QString("/register"));
        const QUrlQuery query(link);
        QCOMPARE(query.queryItemValue("key"), key);
        // Read before decoding, because the encoding itself is under test: in a query a plus can
        // be taken for a space, and an equals sign separates a name from its value.
        const QString firstName = query.queryItemValue("first_name");
        QVERIFY2(!firstName.contains(u'=') && !firstName.contains(u'+') &&
                     !firstName.contains(u'/'),
                 "names travel as URL-safe Base64 without padding");
        QCOMPARE(decodeName(firstName), QString("محمد"));
        QCOMPARE(decodeName(query.queryItemValue("last_name")), QString("O'Neil"));
        // The client reads the link as the registration route.
        const auto parsed = RegisterDeepLink::tryParse(link.toString());
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->key(), key);
        QCOMPARE(parsed->firstName(), QString("محمد"));
        QCOMPARE(parsed->lastName(), QString("O'Neil"));
        QCOMPARE(_backend.post("//dev/bot/register-link", {})
                     .data()
                     .value("telegram_id")
                     .toString()
                     .size(),
                 10);
    }

    void botStandInRefusesBadInput_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // JSON that parses but holds a wrong value gives 422; JSON that does not parse gives 400.
        // Both carry the same error code.
        QTest::newRow("name not text") << QByteArray("{\"first_name\": 7}") << 422;
        QTest::newRow("telegram id with letters")
            << QByteArray("{\"telegram_id\": \"12ab\"}") << 422;
        QTest::newRow("broken JSON") << QByteArray("{\"first_name\"") << 400;
    }
    void botStandInRefusesBadInput() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Sends raw bytes, since a QJsonObject could not express the broken JSON row.
        const auto reply = _backend.call("POST", "//dev/bot/register-link", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.errorCode(), QString("VALIDATION_ERROR"));
    }

    void registerThenSignIn_data() {
        QTest::addColumn<QJsonObject>("form");
        QTest::addColumn<QString>("loginName");
        QTest::newRow("plain") << validForm() << "new_user";
        // The names and phone number are expected to be trimmed, so the account signs in as
        // spaced_user without the blanks.
        QTest::newRow("spaces around fields") << QJsonObject{{"username", "  spaced_user "},
                                                             {"password", "Secret123"},
                                                             {"first_name", " Ahmed "},
                                                             {"last_name", " Kareem "},
                                                             {"phone_number", " 0771 222 333 "}}
                                              << "spaced_user";
        QTest::newRow("Arabic names")
            << with(with(with(validForm(), "username", "arabic_names"), "first_name", "محمد"),
                    "last_name", "الكريم")
            << "arabic_names";
        // Shows that a period is accepted inside a last name; fieldRefusals has the counterpart
        // where it comes last.
        QTest::newRow("hyphen, apostrophe, initial")
            << with(with(with(validForm(), "username", "punct_names"), "first_name", "Jean-Luc"),
                    "last_name", "O'Neil J. Smith")
            << "punct_names";
    }
    void registerThenSignIn() {
        QFETCH(QJsonObject, form);
        QFETCH(QString, loginName);
        // Only rows still holding the fixed number get a new one. The row with spaces keeps its
        // own, or the blanks around the phone number would never be sent.
        if (form.value("phone_number") == validForm().value("phone_number"))
            form.insert("phone_number", _freshPhone());
        // The bot's first name differs from those in the forms, so the check on /me below also
        // shows that the form's name is the one stored.
        const QString key = _issueKey({{"first_name", "Tg"}});
        const auto reply = _register(form, key);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("username").toString(), loginName);
        const QJsonObject tokens = _backend.login(loginName, form.value("password").toString());
        QVERIFY2(!tokens.isEmpty(), "a registered account is linked and can sign in");
        const auto me = _backend.get("/me", tokens.value("access_token").toString());
        QCOMPARE(me.data().value("tier").toString(), QString("free"));
        QCOMPARE(me.data().value("first_name").toString(),
                 form.value("first_name").toString().trimmed());
        // The key is spent.
        const auto again = _register(
            with(with(form, "username", loginName + "2"), "phone_number", _freshPhone()), key);
        // The second try had a new user name, such as new_user2, and a new phone number, so
        // neither can cause the conflict. The message check then ties the 409 to the spent key.
        QCOMPARE(again.status, 409);
        QVERIFY(again.envelope.value("msg").toString().toLower().contains("registration invalid"));
    }

    void registrationKeyRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fragment");
        // A null string sends no header, and the next row sends one holding only blanks. Both
        // count as no key and give 400, whereas a well-formed key that was not issued gives 404.
        QTest::newRow("no key header") << QString() << 400 << "registration key error";
        QTest::newRow("blank key") << QString("   ") << 400 << "registration key error";
        QTest::newRow("unknown key") << QString("not-a-key-that-was-issued") << 404
                                     << "registration key not found or expired";
    }
    void registrationKeyRefusals() {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(QString, fragment);
        // The form is valid, so the key is the only reason left to refuse it.
        const auto reply = _register(with(validForm(), "username", "refused_user"), key);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.envelope.value("code").toInt(), status);
        // The error code is not one the client knows, so it translates the message.
        QVERIFY(!reply.errorCode().isEmpty());
        QVERIFY(!ErrorMessages::hasCode(reply.errorCode()));
        QVERIFY2(reply.envelope.value("msg").toString().toLower().contains(fragment),
                 qPrintable(reply.envelope.value("msg").toString()));
        // ...and the client's table gives the text of the intended row.
        QCOMPARE(RegisterErrorMessages::tryTranslate(reply.envelope.value("msg").toString()),
                 RegisterErrorMessages::tryTranslate(fragment));
    }

    void fieldRefusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("fragment");
        // Sent as JSON null, not left out, and expected to count as missing.
        QTest::newRow("user name missing") << "username" << QJsonValue() << "username is required";
        QTest::newRow("user name too short")
            << "username" << QJsonValue("ab") << "username must be between 3 and 20 characters";
        // One character over the limit of 20.
        QTest::newRow("user name too long") << "username" << QJsonValue(QString(21, 'a'))
                                            << "username must be between 3 and 20 characters";
        QTest::newRow("user name starts with a digit")
            << "username" << QJsonValue("1abc") << "username must start with a letter";
        QTest::newRow("user name in Arabic")
            << "username" << QJsonValue("مستخدم") << "username must start with a letter";
        QTest::newRow("user name with a hyphen")
            << "username" << QJsonValue("ab-cd") << "username can only contain";
        QTest::newRow("user name not text") << "username" << QJsonValue(42) << "invalid user data";
        // Differs from the seeded taken_user only in case, so user names must be compared without
        // regard to it.
        QTest::newRow("user name already registered")
            << "username" << QJsonValue("Taken_User") << "username is already registered";
        QTest::newRow("password missing") << "password" << QJsonValue("") << "password is required";
        // Has a capital and digits but only seven characters, so length is the one rule it breaks.
        // The next two rows are long enough and lack one kind of character each.
        QTest::newRow("password too short")
            << "password" << QJsonValue("Abc1234") << "password must be at least 8 characters";
        QTest::newRow("password without digit")
            << "password" << QJsonValue("Abcdefgh") << "password must contain at least one number";
        QTest::newRow("password without capital") << "password" << QJsonValue("abcdefg1")
                                                  << "password must contain at least one uppercase";
        QTest::newRow("first name missing") << "first_name" << QJsonValue() << "field required";
        QTest::newRow("first name too short")
            << "first_name" << QJsonValue("Al") << "first name must be between";
        QTest::newRow("first name with a digit")
            << "first_name" << QJsonValue("Ali3") << "first name can only contain";
        QTest::newRow("last name ends with a period")
            << "last_name" << QJsonValue("Smith.") << "last name can only contain";
        QTest::newRow("last name too long")
            << "last_name" << QJsonValue(QString(51, 'a')) << "last name must be between";
        QTest::newRow("phone missing") << "phone_number" << QJsonValue(" ") << "field required";
        QTest::newRow("phone with letters")
            << "phone_number" << QJsonValue("0771abc123") << "invalid phone number format";
        QTest::newRow("phone too short")
            << "phone_number" << QJsonValue("12345") << "invalid phone number format";
        // The seed writes this number with spaces. The row passes only if numbers are compared
        // without their formatting.
        QTest::newRow("phone already registered")
            << "phone_number" << QJsonValue("+9647701234567") << "phone number is already";
    }
    void fieldRefusals() {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, fragment);
        const QString key = _issueKey();
        QJsonObject form = with(validForm(), "phone_number", _freshPhone());
        // _freshPhone has just raised the counter, so name and phone share a number: with the
        // counter at 105 they are fresh_105 and 0771 555 0105. The order matters, because the name
        // would otherwise repeat the previous row's value.
        form.insert("username", "fresh_" + QString::number(_phoneCounter));
        // The bad value goes into a copy; form itself stays valid for the retry at the end.
        const auto reply = _register(with(form, field, value), key);
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.errorCode(), QString("VALIDATION_ERROR"));
        // Exactly one error is expected, which proves that the rest of the form passed.
        QCOMPARE(reply.fieldErrors().keys(), QStringList{field});
        const QString message = reply.fieldErrors().value(field).toString().toLower();
        // The generic text has to match in full, because it does not name the field; the other
        // messages may say more than the fragment.
        if (fragment == u"field required")
            QCOMPARE(message, fragment);
        else
            QVERIFY2(message.contains(fragment), qPrintable(message));
        // The client translates the message with the row the fragment names, not an earlier one.
        const auto translated =
            RegisterErrorMessages::tryTranslate(reply.fieldErrors().value(field).toString());
        // Needed before the comparison: if the table knew neither text, two empty results would
        // compare equal and the test would pass.
        QVERIFY(translated.has_value());
        QCOMPARE(translated, RegisterErrorMessages::tryTranslate(fragment));
        // A refused form leaves the key usable.
        QCOMPARE(_register(form, key).status, 200);
    }

    void everyRefusedFieldIsReported() {
        // Two fields break their rules and three are absent, and all five must be reported
        // together. QJsonObject returns its keys sorted, hence the alphabetical list.
        const auto reply = _register({{"username", "1"}, {"password", "x"}}, _issueKey());
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.fieldErrors().keys(),
                 (QStringList{"first_name", "last_name", "password", "phone_number", "username"}));
    }

    void malformedBodyKeepsTheKey() {
        const QString key = _issueKey();
        // The body breaks off after the colon, so it cannot be parsed. The key header is valid,
        // which lets the second request show that a 400 does not use the key up.
        const auto reply = _backend.call("POST", "/oauth/zelmora/register",
                                         "{\"username\": ", {{"register-key", key.toLatin1()}});
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.errorCode(), QString("VALIDATION_ERROR"));
        QCOMPARE(_register(with(with(validForm(), "username", "after_bad_json"), "phone_number",
                                _freshPhone()),
                           key)
                     .status,
                 200);
    }

    void telegramIdentityRegistersOnce() {
        // The key is new but is issued for the telegram id of the seeded account. User name and
        // phone number are both unused, so that identity is the only thing that can conflict.
        const QString key = _issueKey({{"telegram_id", "5550001"}});
        const auto reply = _register(
            with(with(validForm(), "username", "second_account"), "phone_number", _freshPhone()),
            key);
        QCOMPARE(reply.status, 409);
        QVERIFY(!ErrorMessages::hasCode(reply.errorCode()));
        QCOMPARE(RegisterErrorMessages::tryTranslate(reply.envelope.value("msg").toString()),
                 RegisterErrorMessages::tryTranslate("telegram id is already used"));
    }

    void keysNeverReachTheLog() {
        const QString log = _backend.output();
        // Shows that requests do reach the log; without this, an empty log would pass the search
        // below.
        QVERIFY(log.contains("/oauth/zelmora/register"));
        // Guards against a search over too few keys. fieldRefusals issues one for each of its
        // rows, so a full run gets well past ten.
        QVERIFY(_keysSeen.size() > 10);
        for (const QString& key : std::as_const(_keysSeen)) {
            // Every text contains the empty string, so an empty key would otherwise be reported as
            // a leak when the real trouble is that none was issued.
            QVERIFY(!key.isEmpty());
            QVERIFY2(!log.contains(key), "a registration key was written to the log");
        }
    }
};

QTEST_GUILESS_MAIN(TestBackendRegistration)
#include "test_backend_registration.moc"
