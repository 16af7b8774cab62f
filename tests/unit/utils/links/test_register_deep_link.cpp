#include "utils/links/register_deep_link.h"

#include <QTest>

namespace {

QString base64Url(const QString& text, bool keepPadding = false) {
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!keepPadding)
        options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(text.toUtf8().toBase64(options));
}

} // namespace

class TestRegisterDeepLink : public QObject {
    Q_OBJECT
private slots:
    void routeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isRoute");
        QTest::addColumn<QString>("key"); // "" = tryParse gives nothing

        QTest::newRow("absolute path") << "/register?key=K" << true << "K";
        QTest::newRow("bare name") << "register?key=K" << true << "K";
        QTest::newRow("web address on any host")
            << "https://example.org/register?key=K" << true << "K";
        QTest::newRow("custom scheme, app host") << "zelmora://app/register?key=K" << true << "K";
        QTest::newRow("later segments do not matter") << "/register/extra?key=K" << true << "K";
        QTest::newRow("no query") << "/register" << true << "";
        QTest::newRow("empty key") << "/register?key=" << true << "";
        QTest::newRow("blank key") << "/register?key=%20" << true << "";
        QTest::newRow("key without =") << "/register?key" << true << "";
        QTest::newRow("capital R") << "/Register?key=K" << false << "";
        QTest::newRow("other route") << "/signup?key=K" << false << "";
        QTest::newRow("register as host, empty path") << "zelmora://register?key=K" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("root") << "/" << false << "";
        QTest::newRow("invalid URI") << "http://[bad/register?key=K" << false << "";
        QTest::newRow("key in spaces") << "/register?key=%20%20K%09" << true << "K";
        QTest::newRow("key in plus signs for spaces") << "/register?key=+K+" << true << "K";
        QTest::newRow("key in literal spaces") << "register?key= K " << true << "K";
        QTest::newRow("last occurrence counts") << "/register?key=A&key=B" << true << "B";
        QTest::newRow("escaped plus stays a plus") << "/register?key=a%2Bb" << true << "a+b";
        QTest::newRow("escaped ampersand") << "/register?key=a%26b&x=1" << true << "a&b";
        QTest::newRow("escaped segment") << "/%72egister?key=K" << true << "K";
        QTest::newRow("fragment is not query") << "/register#key=K" << true << "";
        QTest::newRow("key with a line break is refused")
            << "/register?key=a%0D%0AX-Evil:%201" << true << "";
    }
    void routeNames() {
        QFETCH(QString, name);
        QFETCH(bool, isRoute);
        QFETCH(QString, key);
        QCOMPARE(RegisterDeepLink::isRegisterRoute(name), isRoute);
        const auto link = RegisterDeepLink::tryParse(name);
        QCOMPARE(link.has_value(), !key.isEmpty());
        if (link)
            QCOMPARE(link->key(), key);
    }

    void names_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");

        const QString arabic = QStringLiteral("محمد");
        QVERIFY(!base64Url(arabic).endsWith(u'=')); // the unpadded form differs from the padded
        QVERIFY(base64Url(arabic, true).endsWith(u'='));
        QTest::newRow("Arabic, URL-safe, no padding")
            << "first_name=" + base64Url(arabic) + "&last_name=" + base64Url(QStringLiteral("علي"))
            << arabic << QStringLiteral("علي");
        QTest::newRow("padded, escaped =")
            << "first_name=" + base64Url(arabic, true).replace("=", "%3D") << arabic << "";
        QTest::newRow("missing last name")
            << "first_name=" + base64Url(QStringLiteral("Ana")) << "Ana"
            << "";
        QTest::newRow("not Base64 (remainder 1)") << "first_name=Alice"
                                                  << "Alice"
                                                  << "";
        QTest::newRow("not Base64 (character)") << "first_name=Al%21ce"
                                                << "Al!ce"
                                                << "";
        QTest::newRow("not Base64 (Arabic text)") << "first_name=" + arabic << arabic << "";
        // "_-8" decodes to the bytes FF EF: not UTF-8.
        QTest::newRow("invalid UTF-8") << "first_name=_-8"
                                       << "_-8"
                                       << "";
        QTest::newRow("standard alphabet accepted")
            << "first_name=" + QString::fromLatin1(QByteArray("\xd8\xbf\xd8\xbf").toBase64())
            << QStringLiteral("\u063F\u063F") << "";
    }
    void names() {
        QFETCH(QString, query);
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        const auto link = RegisterDeepLink::tryParse("zelmora://app/register?key=K&" + query);
        QVERIFY(link);
        QCOMPARE(link->firstName(), firstName);
        QCOMPARE(link->lastName(), lastName);
    }

    void decodeBase64UrlSafe_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QString() << "";
        QTest::newRow("two signs short") << "QQ"
                                         << "A";
        QTest::newRow("one sign short") << "QUI"
                                        << "AB";
        QTest::newRow("already padded") << "QQ=="
                                        << "A";
        QTest::newRow("remainder 1") << "QUJDR"
                                     << "QUJDR";
        QTest::newRow("padding inside") << "Q=Q="
                                        << "Q=Q=";
        QTest::newRow("white space") << "QU J"
                                     << "QU J";
    }
    void decodeBase64UrlSafe() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(RegisterDeepLink::decodeBase64UrlSafe(text), expected);
    }

    void toStringHidesTheKey() {
        const auto link = RegisterDeepLink::tryParse(
            "zelmora://app/register?key=s3cr3t-Key&first_name=" + base64Url("Ana") +
            "&last_name=" + base64Url("Lee"));
        QVERIFY(link);
        QCOMPARE(link->toString(), "RegisterDeepLink(key: 10 chars, Ana Lee)");
        QVERIFY(!link->toString().contains("s3cr3t"));
    }
};

QTEST_GUILESS_MAIN(TestRegisterDeepLink)
#include "test_register_deep_link.moc"
