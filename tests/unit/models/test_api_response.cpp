// The envelope reader and its views.
#include "models/api_response.h"
#include "utils/errors/format_exception.h"
#include "utils/text/json_text.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QJsonValue parse(const QByteArray& text) {
    return QJsonDocument::fromJson('[' + text + ']').array().first();
}

ApiResponse withData(const QByteArray& data) {
    return *ApiResponse::tryParse(parse(R"({"code":200,"msg":"","data":)" + data + "}"));
}

} // namespace

class TestApiResponse : public QObject {
    Q_OBJECT

private slots:
    void tryParse_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isEnvelope");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("data"); // "<absent>" when missing

        QTest::newRow("full") << QByteArray(R"({"code":200,"msg":"ok","data":{"a":1}})") << true
                              << 200 << "ok"
                              << R"({"a":1})";
        QTest::newRow("msg missing") << QByteArray(R"({"code":200})") << true << 200 << ""
                                     << "<absent>";
        QTest::newRow("msg null") << QByteArray(R"({"code":200,"msg":null})") << true << 200 << ""
                                  << "<absent>";
        QTest::newRow("msg a number")
            << QByteArray(R"({"code":400,"msg":12})") << true << 400 << "12"
            << "<absent>";
        QTest::newRow("data null is present")
            << QByteArray(R"({"code":200,"data":null})") << true << 200 << ""
            << "null";
        QTest::newRow("negative code") << QByteArray(R"({"code":-1})") << true << -1 << ""
                                       << "<absent>";
        QTest::newRow("code as text")
            << QByteArray(R"({"code":"200","msg":"x"})") << false << 0 << ""
            << "";
        QTest::newRow("fractional code") << QByteArray(R"({"code":200.5})") << false << 0 << ""
                                         << "";
        QTest::newRow("code too large") << QByteArray(R"({"code":1e12})") << false << 0 << ""
                                        << "";
        QTest::newRow("code missing") << QByteArray(R"({"msg":"x"})") << false << 0 << ""
                                      << "";
        QTest::newRow("code null") << QByteArray(R"({"code":null})") << false << 0 << ""
                                   << "";
        QTest::newRow("array") << QByteArray(R"([{"code":200}])") << false << 0 << ""
                               << "";
        QTest::newRow("text") << QByteArray(R"("OK")") << false << 0 << ""
                              << "";
        QTest::newRow("number") << QByteArray("200") << false << 0 << ""
                                << "";
    }
    void tryParse() {
        QFETCH(QByteArray, json);
        QFETCH(bool, isEnvelope);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, data);
        const auto response = ApiResponse::tryParse(parse(json));
        QCOMPARE(response.has_value(), isEnvelope);
        if (!response)
            return;
        QCOMPARE(response->code(), code);
        QCOMPARE(response->msg(), msg);
        QCOMPARE(response->data() ? jsonText(*response->data()) : QStringLiteral("<absent>"), data);
    }

    void nothingIsNotAnEnvelope() {
        QVERIFY(!ApiResponse::tryParse(QJsonValue(QJsonValue::Undefined)));
        QVERIFY(!ApiResponse::tryParse(QJsonValue()));
    }

    void shapeViews_data() {
        QTest::addColumn<QByteArray>("data"); // empty: no data at all
        QTest::addColumn<QString>("mapError");
        QTest::addColumn<QString>("listError");

        QTest::newRow("object") << QByteArray(R"({"a":1})") << ""
                                << R"(Expected a list in "data" but got object)";
        QTest::newRow("list") << QByteArray("[1,2]")
                              << R"(Expected an object in "data" but got list)"
                              << "";
        QTest::newRow("absent") << QByteArray() << R"(Expected an object in "data" but got nothing)"
                                << R"(Expected a list in "data" but got nothing)";
        QTest::newRow("null") << QByteArray("null")
                              << R"(Expected an object in "data" but got null)"
                              << R"(Expected a list in "data" but got null)";
        QTest::newRow("text") << QByteArray(R"("x")")
                              << R"(Expected an object in "data" but got text)"
                              << R"(Expected a list in "data" but got text)";
    }
    void shapeViews() {
        QFETCH(QByteArray, data);
        QFETCH(QString, mapError);
        QFETCH(QString, listError);
        const ApiResponse response = data.isEmpty() ? ApiResponse(200, QString()) : withData(data);
        auto errorOf = [](auto view) {
            try {
                view();
            } catch (const FormatException& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(errorOf([&] { response.dataAsMap(); }), mapError);
        QCOMPARE(errorOf([&] { response.dataAsList(); }), listError);
    }

    void errorCode_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("errorCode"); // "<none>" when none

        QTest::newRow("text") << QByteArray(R"({"error_code":"AUTH_EXPIRED"})") << "AUTH_EXPIRED";
        QTest::newRow("number") << QByteArray(R"({"error_code":42})") << "42";
        QTest::newRow("null") << QByteArray(R"({"error_code":null})") << "<none>";
        QTest::newRow("missing") << QByteArray(R"({"x":1})") << "<none>";
        QTest::newRow("data a list") << QByteArray(R"(["error_code"])") << "<none>";
    }
    void errorCode() {
        QFETCH(QByteArray, data);
        QFETCH(QString, errorCode);
        QCOMPARE(withData(data).errorCode().value_or(QStringLiteral("<none>")), errorCode);
    }

    void fieldErrors_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fields"); // "k=v;k=v", "<none>" when none

        QTest::newRow("beside error_code")
            << QByteArray(R"({"error_code":"VALIDATION_ERROR","username":"taken","count":3})")
            << "username=taken";
        QTest::newRow("errors object") << QByteArray(R"({"errors":{"a":1}})") << "a=1";
        QTest::newRow("errors wins") << QByteArray(R"({"errors":{"b":"x"},"c":"y"})") << "b=x";
        QTest::newRow("errors not an object")
            << QByteArray(R"({"errors":"bad","name":"short"})") << "errors=bad;name=short";
        QTest::newRow("only error_code") << QByteArray(R"({"error_code":"X"})") << "<none>";
        QTest::newRow("empty errors object") << QByteArray(R"({"errors":{}})") << "";
        QTest::newRow("not an object") << QByteArray("[1]") << "<none>";
        QTest::newRow("errors in the body's order")
            << QByteArray(R"({"errors":{"username":"u","phone":"p","first_name":"f"}})")
            << "username=u;phone=p;first_name=f";
        QTest::newRow("members in the body's order")
            << QByteArray(R"({"zeta":"z","error_code":"X","alpha":"a","mid":"m"})")
            << "zeta=z;alpha=a;mid=m";
        QTest::newRow("escaped names keep their place")
            << QByteArray("{\"errors\":{\"t\\u00e9l\\\"x\":\"1\",\"b\":\"2\",\"a\\\\b\":\"3\"}}")
            << "tél\"x=1;b=2;a\\b=3";
        QTest::newRow("nested look-alike names do not count")
            << QByteArray(R"({"errors":{"y":{"a":1,"z":2},"x":"1","w":"2"}})")
            << R"(y={"a":1,"z":2};x=1;w=2)";
    }
    void fieldErrors() {
        QFETCH(QByteArray, data);
        QFETCH(QString, fields);
        const QByteArray body = R"({"code":200,"msg":"","data":)" + data + "}";
        const auto result = withData(data).fieldErrors(body);
        QString text = QStringLiteral("<none>");
        if (result) {
            QStringList pairs;
            for (const auto& [name, value] : *result)
                pairs << name + QLatin1Char('=') + value;
            text = pairs.join(QLatin1Char(';'));
        }
        QCOMPARE(text, fields);
    }

    void fieldErrorsWithoutData() {
        QVERIFY(!ApiResponse(422, "x").fieldErrors());
        QVERIFY(!ApiResponse(422, "x").errorCode());
    }
};

QTEST_GUILESS_MAIN(TestApiResponse)
#include "test_api_response.moc"
