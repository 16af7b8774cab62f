#include "platform/telegram_launcher.h"
#include "recording_link_opener.h"

#include <QTest>

class TestTelegramLauncher : public QObject {
    Q_OBJECT
    std::shared_ptr<RecordingLinkOpener> opener;

private slots:
    void init() {
        // Web links refused, tg: links taken, unless a test says otherwise.
        opener = std::make_shared<RecordingLinkOpener>();
        opener->answer = RecordingLinkOpener::Answer::Refused;
        // The entry for a scheme takes precedence over the general answer, so tg links succeed
        // while web links are refused.
        opener->answerForScheme.insert(QStringLiteral("tg"), RecordingLinkOpener::Answer::Opened);
        LinkOpener::replace(opener);
    }
    void cleanup() { LinkOpener::replace(nullptr); }

    void launches_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("acceptWeb");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("opened");

        // Once the web link is taken there is no second launch.
        QTest::newRow("web link taken") << "https://t.me/ZelmoraBot?start=abc" << true << true
                                        << QStringList{"https://t.me/ZelmoraBot?start=abc"};
        QTest::newRow("refused: tg fallback, domain first, query after")
            << "https://t.me/ZelmoraBot?start=abc&x=1" << false << true
            << QStringList{"https://t.me/ZelmoraBot?start=abc&x=1",
                           "tg://resolve?domain=ZelmoraBot&start=abc&x=1"};
        QTest::newRow("no scheme: https put in front, spaces trimmed")
            << "  t.me/ZelmoraBot  " << false << true
            << QStringList{"https://t.me/ZelmoraBot", "tg://resolve?domain=ZelmoraBot"};
        // Only the first path segment names the domain: /ZelmoraBot/extra gives ZelmoraBot.
        QTest::newRow("older long host, later segments dropped")
            << "https://telegram.me/ZelmoraBot/extra" << false << true
            << QStringList{"https://telegram.me/ZelmoraBot/extra",
                           "tg://resolve?domain=ZelmoraBot"};
        // The domain from the path is put in first and the query is merged over it. domain=Other
        // thus changes the value but keeps the leading position, and a=1 follows.
        QTest::newRow("a domain parameter replaces the first one in place")
            << "https://t.me/ZelmoraBot?a=1&domain=Other" << false << true
            << QStringList{"https://t.me/ZelmoraBot?a=1&domain=Other",
                           "tg://resolve?domain=Other&a=1"};
        // The encoding must survive the rebuild: a decoded %26 would become a separator and cut
        // the value after "a+b".
        QTest::newRow("form-encoded values")
            << "https://t.me/ZelmoraBot?start=a+b%26c" << false << true
            << QStringList{"https://t.me/ZelmoraBot?start=a+b%26c",
                           "tg://resolve?domain=ZelmoraBot&start=a+b%26c"};
        // A host outside Telegram has no tg counterpart, so the refusal is final.
        QTest::newRow("other host: no second launch")
            << "https://example.org/ZelmoraBot?start=abc" << false << false
            << QStringList{"https://example.org/ZelmoraBot?start=abc"};
        QTest::newRow("Telegram host, empty path: no second launch")
            << "https://t.me/?start=abc" << false << false
            << QStringList{"https://t.me/?start=abc"};
        QTest::newRow("unparsable: nothing launched")
            << "http://[bad" << false << false << QStringList{};
        // The text begins with "http" but its scheme is httpx-handler, so comparing the prefix
        // alone would not be enough.
        QTest::newRow("not a web scheme: nothing launched")
            << "httpx-handler:run" << false << false << QStringList{};
    }
    void launches() {
        QFETCH(QString, link);
        QFETCH(bool, acceptWeb);
        QFETCH(bool, result);
        QFETCH(QStringList, opened);
        // Sets the general answer only; the tg entry from init still accepts the fallback.
        opener->answer =
            acceptWeb ? RecordingLinkOpener::Answer::Opened : RecordingLinkOpener::Answer::Refused;
        QCOMPARE(openTelegramLink(link), result);
        QCOMPARE(opener->openedTexts(), opened);
    }

    void refusedFallbackGivesNo() {
        // Turns down tg links too, which init had set to accepted, so both attempts fail.
        opener->acceptAll(false);
        QVERIFY(!openTelegramLink("https://t.me/ZelmoraBot"));
        QCOMPARE(opener->opened.size(), 2);
    }

    void throwingOpenerCountsAsNo() {
        // The tg entry has to go first; otherwise the fallback would be answered with Opened
        // instead of throwing.
        opener->answerForScheme.clear();
        opener->answer = RecordingLinkOpener::Answer::Throws;
        QVERIFY(!openTelegramLink("https://t.me/ZelmoraBot"));
        QCOMPARE(opener->opened.size(), 2); // both attempts made, both failed
    }
};

QTEST_GUILESS_MAIN(TestTelegramLauncher)
#include "test_telegram_launcher.moc"
