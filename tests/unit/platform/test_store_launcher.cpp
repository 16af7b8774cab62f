/*
 * Checks that openStoreUrl turns away links that are not usable https ones before the link opener
 * sees them, and otherwise returns the opener's answer. init installs a fresh RecordingLinkOpener
 * through LinkOpener::replace and cleanup takes it out again, while the test keeps a shared
 * pointer to script the answer and read the recorded URLs.
 */
#include "platform/store_launcher.h"
#include "recording_link_opener.h"

#include <QTest>

class TestStoreLauncher : public QObject {
    Q_OBJECT
    std::shared_ptr<RecordingLinkOpener> opener;

private slots:
    void init() {
        opener = std::make_shared<RecordingLinkOpener>();
        LinkOpener::replace(opener);
    }
    void cleanup() { LinkOpener::replace(nullptr); }

    void refusedBeforeTheOpener_data() {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::newRow("no link") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>("");
        QTest::newRow("does not parse") << std::optional<QString>("https://exa mple.com/[");
        QTest::newRow("no scheme") << std::optional<QString>("store.example.com/app");
        QTest::newRow("a local file") << std::optional<QString>("file:///home/user/evil.desktop");
        QTest::newRow("another application's scheme") << std::optional<QString>("smb://host/share");
        // Even a web link is refused when it is not https.
        QTest::newRow("plain http") << std::optional<QString>("http://store.example.com/app");
    }
    void refusedBeforeTheOpener() {
        QFETCH(std::optional<QString>, url);
        QVERIFY(!openStoreUrl(url));
        // The empty record proves that the refusal came from openStoreUrl and not from the opener.
        QVERIFY(opener->opened.isEmpty());
    }

    void theOpenersAnswer_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::newRow("opened") << int(RecordingLinkOpener::Answer::Opened) << true;
        QTest::newRow("refused") << int(RecordingLinkOpener::Answer::Refused) << false;
        // An exception from the opener must come back as false and not reach the caller.
        QTest::newRow("opener fails") << int(RecordingLinkOpener::Answer::Throws) << false;
    }
    void theOpenersAnswer() {
        QFETCH(int, answer);
        // The table carries the enum as an int, so it is cast back here.
        opener->answer = RecordingLinkOpener::Answer(answer);
        QTEST(openStoreUrl(QStringLiteral("https://store.example.com/app?id=1")), "result");
        QCOMPARE(opener->opened, QList<QUrl>{QUrl("https://store.example.com/app?id=1")});
    }
};

QTEST_GUILESS_MAIN(TestStoreLauncher)
#include "test_store_launcher.moc"
