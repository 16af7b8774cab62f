#include "models/app_version_config.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

QJsonObject withBase(const QByteArray& extra) {
    QJsonObject json = QJsonDocument::fromJson(extra).object();
    if (!json.contains("is_active"))
        json.insert("is_active", true);
    if (!json.contains("maintenance_enabled"))
        json.insert("maintenance_enabled", false);
    return json;
}

} // namespace

class TestAppVersionConfig : public QObject {
    Q_OBJECT
private slots:
    void readsEveryField() {
        const AppVersionConfig config = AppVersionConfig::fromJson(QJsonDocument::fromJson(R"({
            "is_active": true, "min_build": 40, "latest_build": 45,
            "min_version_name": " 1.0 ", "latest_version_name": "1.4.0",
            "store_url": "https:\/\/example.com/app", "maintenance_enabled": true,
            "maintenance_message": {"ar": " صيانة ", "en": "maintenance"}})")
                                                                       .object());
        QVERIFY(config.isActive);
        QCOMPARE(config.minBuild, 40);
        QCOMPARE(config.latestBuild, 45);
        QCOMPARE(config.minVersionName, "1.0");
        QCOMPARE(config.latestVersionName, "1.4.0");
        QCOMPARE(config.storeUrl, "https://example.com/app");
        QVERIFY(config.maintenanceEnabled);
        QCOMPARE(config.maintenanceMessage, "صيانة");
    }

    void numbers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("minBuild");
        QTest::newRow("fraction cut toward zero")
            << QByteArray(R"({"min_build": 41.9})") << qint64(41);
        QTest::newRow("digits as text read as 0")
            << QByteArray(R"({"min_build": "41"})") << qint64(0);
        QTest::newRow("absent") << QByteArray(R"({})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"min_build": null})") << qint64(0);
    }
    void numbers() {
        QFETCH(QByteArray, json);
        QTEST(AppVersionConfig::fromJson(withBase(json)).minBuild, "minBuild");
    }

    void optionalTexts_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<bool>("hasStoreUrl");
        QTest::newRow("message as a plain string")
            << QByteArray(R"({"maintenance_message": "صيانة"})") << false << false;
        QTest::newRow("message object without ar")
            << QByteArray(R"({"maintenance_message": {"en": "x"}})") << false << false;
        QTest::newRow("ar of only spaces")
            << QByteArray(R"({"maintenance_message": {"ar": "   "}})") << false << false;
        QTest::newRow("ar not a string")
            << QByteArray(R"({"maintenance_message": {"ar": 5}})") << false << false;
        QTest::newRow("empty store url") << QByteArray(R"({"store_url": "  "})") << false << false;
        QTest::newRow("store url as a number")
            << QByteArray(R"({"store_url": 5})") << false << false;
        QTest::newRow("both present")
            << QByteArray(R"({"maintenance_message": {"ar": "x"}, "store_url": "https:\/\/a"})")
            << true << true;
    }
    void optionalTexts() {
        QFETCH(QByteArray, json);
        const AppVersionConfig config = AppVersionConfig::fromJson(withBase(json));
        QTEST(config.maintenanceMessage.has_value(), "hasMessage");
        QTEST(config.storeUrl.has_value(), "hasStoreUrl");
    }

    void malformed_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("is_active as a string")
            << QByteArray(R"({"is_active": "true", "maintenance_enabled": false})");
        QTest::newRow("is_active missing") << QByteArray(R"({"maintenance_enabled": false})");
        QTest::newRow("maintenance_enabled as a number")
            << QByteArray(R"({"is_active": true, "maintenance_enabled": 0})");
        QTest::newRow("maintenance_enabled null")
            << QByteArray(R"({"is_active": true, "maintenance_enabled": null})");
    }
    void malformed() {
        QFETCH(QByteArray, json);
        try {
            AppVersionConfig::fromJson(QJsonDocument::fromJson(json).object());
            QFAIL("no FormatException");
        } catch (const FormatException& e) {
            QCOMPARE(e.message(), "Malformed mobile config");
        }
    }
};

QTEST_GUILESS_MAIN(TestAppVersionConfig)
#include "test_app_version_config.moc"
