// Wire forms of the HTTP client: URLs, JSON request bodies and decoded response bodies.
#include "services/http/http_codec.h"
#include "services/http/http_request.h"
#include "utils/text/json_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The query column below is stored and fetched through Qt's meta-type system, which has to know
// the type by name.
Q_DECLARE_METATYPE(QueryParameters)

class TestHttpCodec : public QObject {
    Q_OBJECT

private slots:
    // Each row joins a base and a path and appends the query pairs. The expected text is compared
    // literally, so slashes, escapes and the order of pairs all count.
    void requestUrl_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QueryParameters>("query");
        QTest::addColumn<QString>("url");

        QTest::newRow("plain") << "https://h/api/v1"
                               << "/me" << QueryParameters{} << "https://h/api/v1/me";
        // The base ends in a slash and the path begins with one; exactly one is left between them.
        QTest::newRow("base with slash") << "https://h/api/v1/"
                                         << "/me" << QueryParameters{} << "https://h/api/v1/me";
        // Runs of slashes shrink to one inside the base path, at the join and inside the request
        // path. The two after the scheme stay, and so does the port.
        QTest::newRow("many slashes")
            << "https://h:8443//api/v1//"
            << "///me//keys" << QueryParameters{} << "https://h:8443/api/v1/me/keys";
        // A space becomes %20, not a plus sign. The &, = and / inside a value are escaped, so
        // "c&d=e/f" stays one value instead of breaking into further pairs. The pairs keep the
        // order given: protocol comes before "a b", which sorting by key would reverse.
        QTest::newRow("query")
            << "https://h/api/v1"
            << "/me/servers" << QueryParameters{{"protocol", "wireguard"}, {"a b", "c&d=e/f"}}
            << "https://h/api/v1/me/servers?protocol=wireguard&a%20b=c%26d%3De%2Ff";
        // A path may bring its own query. It is kept in front, and the extra pair is joined with &
        // instead of a second question mark.
        QTest::newRow("path holds a query")
            << "https://h/api/v1"
            << "/x?y=1" << QueryParameters{{"z", "2"}} << "https://h/api/v1/x?y=1&z=2";
        // Shrinking slashes ends at the question mark, because a double slash there is part of a
        // value.
        QTest::newRow("slashes in the path's query stay")
            << "https://h/api/v1"
            << "/x?u=a//b" << QueryParameters{} << "https://h/api/v1/x?u=a//b";
    }
    void requestUrl() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QueryParameters, query);
        QFETCH(QString, url);
        // FullyEncoded keeps the percent escapes in the text. QUrl's default form would turn %20
        // back into a space and hide an escaping mistake.
        QCOMPARE(HttpCodec::requestUrl(QUrl(base), path, query).toString(QUrl::FullyEncoded), url);
    }

    void encodeJson_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << QByteArray(R"({"a":1})");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, "x"}) << QByteArray(R"([1,"x"])");
        // QJsonDocument is built around an object or array at the top, so bare texts, numbers and
        // null are worth rows of their own. Here the quotes inside the text must come out escaped.
        QTest::newRow("text") << QJsonValue("he said \"hi\"")
                              << QByteArray("\"he said \\\"hi\\\"\"");
        QTest::newRow("number") << QJsonValue(3) << QByteArray("3");
        // A default-constructed QJsonValue is JSON null, not undefined, and is written as the word
        // null.
        QTest::newRow("null") << QJsonValue() << QByteArray("null");
    }
    void encodeJson() {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, text);
        QCOMPARE(HttpCodec::encodeJson(value), text);
    }

    // The type column is needed beside the text: "[1]" reads the same whether it was parsed into a
    // list or kept as plain text.
    void decodeBody_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");

        QTest::newRow("json object")
            << QByteArray("application/json") << QByteArray(R"({"a":1})") << "object"
            << R"({"a":1})";
        // The media type is matched without regard to letter case, and parameters after the
        // semicolon do not disturb the match.
        QTest::newRow("json with charset")
            << QByteArray("Application/JSON; charset=utf-8") << QByteArray("[1]") << "list"
            << "[1]";
        QTest::newRow("text/json") << QByteArray("text/json") << QByteArray("\"x\"") << "text"
                                   << "x";
        // A +json suffix counts as JSON. The blanks around 42 vanish because the body is parsed,
        // giving a number and not the text " 42 ".
        QTest::newRow("+json") << QByteArray("application/problem+json") << QByteArray(" 42 ")
                               << "number"
                               << "42";
        // The literal null is a value of its own. It must stay distinct from an empty or blank
        // body, which decodes to "nothing" with empty text.
        QTest::newRow("json null") << QByteArray("application/json") << QByteArray("null") << "null"
                                   << "null";
        QTest::newRow("empty json") << QByteArray("application/json") << QByteArray() << "nothing"
                                    << "";
        QTest::newRow("blank json")
            << QByteArray("application/json") << QByteArray(" \n") << "nothing"
            << "";
        // A body that fails to parse is handed back unchanged as text, so the caller can still
        // show what the server sent.
        QTest::newRow("broken json stays text")
            << QByteArray("application/json") << QByteArray("{\"a\":") << "text"
            << "{\"a\":";
        // Parsing must use up the whole body. Stopping after the first value would give the number
        // 1 and lose the rest.
        QTest::newRow("two json values stay text")
            << QByteArray("application/json") << QByteArray("1,2") << "text"
            << "1,2";
        // The content type decides, not the look of the body.
        QTest::newRow("json-looking text/plain")
            << QByteArray("text/plain") << QByteArray(R"({"code":200})") << "text"
            << R"({"code":200})";
        QTest::newRow("no content type") << QByteArray() << QByteArray("OK") << "text"
                                         << "OK";
        // The header names no charset, yet the accented letter must come back intact.
        QTest::newRow("html") << QByteArray("text/html") << QByteArray("<p>é</p>") << "text"
                              << "<p>é</p>";
        QTest::newRow("empty text") << QByteArray("text/plain") << QByteArray() << "nothing"
                                    << "";
        // The subtype has to match as a whole; beginning with "json" is not enough.
        QTest::newRow("jsonp is not json")
            << QByteArray("application/jsonp") << QByteArray("[1]") << "text"
            << "[1]";
    }
    void decodeBody() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, text);
        const QJsonValue value = HttpCodec::decodeBody(contentType, body);
        QCOMPARE(jsonTypeName(value), type);
        QCOMPARE(jsonText(value), text);
    }

    // The second setHeader differs only in letter case, so it replaces the first value instead of
    // adding an entry. Lookup and removal follow the same rule, and a removed header gives a
    // result that tests as false.
    void headersIgnoreLetterCase() {
        HttpRequest request;
        request.setHeader("Accept", "application/json");
        request.setHeader("accept", "text/plain");
        QCOMPARE(request.headers.size(), 1);
        QCOMPARE(request.header("ACCEPT"), QByteArray("text/plain"));
        request.removeHeader("AcCePt");
        QVERIFY(!request.header("Accept"));
    }

    void jsonTextForms_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        // JSON numbers are doubles, so a whole one must be printed without a fraction: 3.0 gives
        // "3".
        QTest::newRow("whole number") << QJsonValue(3.0) << "3";
        QTest::newRow("fraction") << QJsonValue(2.5) << "2.5";
        QTest::newRow("bool") << QJsonValue(true) << "true";
        QTest::newRow("null") << QJsonValue() << "null";
        // Undefined means no value at all and gives empty text, unlike null just above, which
        // gives the word.
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << "";
        QTest::newRow("object") << QJsonValue(QJsonObject{{"k", "v"}}) << R"({"k":"v"})";
    }
    void jsonTextForms() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(jsonText(value), text);
    }
};

QTEST_GUILESS_MAIN(TestHttpCodec)
#include "test_http_codec.moc"
