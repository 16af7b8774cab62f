/*
 * Exercises openTelegramLink from utils/telegram_launcher.h against a small scripted LinkOpener
 * defined here. The function reaches the opener through the instance that init sets with
 * LinkOpener::replace; the test holds the same object, so flags set before the call steer each
 * answer and the recorded list shows which links were tried, and in what order. cleanup resets the
 * opener after each test.
 */
#include "platform/link_opener.h"
#include "utils/telegram_launcher.h"

#include <QTest>

#include <stdexcept>

namespace {

// Records every launch; answers from a script (refuse web links, accept tg:, or throw).
class RecordingOpener : public LinkOpener {
public:
    // Answers for every scheme other than tg. It is false by default, so a test gets the fallback
    // path unless it asks otherwise.
    bool acceptWeb = false;
    bool acceptTg = true;
    // Takes precedence over both accept flags.
    bool fail = false;
    QStringList opened;

    bool open(const QUrl& url) override {
        // Recorded before the possible throw, so failed attempts count as well. The fully encoded
        // form keeps escapes such as %26 visible to the comparison.
        opened.append(url.toString(QUrl::FullyEncoded));
        if (fail)
            throw std::runtime_error("no opener");
        return url.scheme() == QLatin1String("tg") ? acceptTg : acceptWeb;
    }
};

} // namespace

class TestTelegramLauncher : public QObject {
    Q_OBJECT
    std::shared_ptr<RecordingOpener> opener;

private slots:
    // A new object brings back the default flags, so changes made by one test do not leak into the
    // next.
    void init() {
        opener = std::make_shared<RecordingOpener>();
        LinkOpener::replace(opener);
    }
    void cleanup() { LinkOpener::replace(nullptr); }

    void launches_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("acceptWeb");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("web link taken") << "https://t.me/ZelmoraBot?start=abc" << true << true
                                        << QStringList{"https://t.me/ZelmoraBot?start=abc"};
        // The fallback starts its query with domain, taken from the path, then appends start=abc
        // and x=1 in their original order.
        QTest::newRow("refused: tg fallback, domain first, query after")
            << "https://t.me/ZelmoraBot?start=abc&x=1" << false << true
            << QStringList{"https://t.me/ZelmoraBot?start=abc&x=1",
                           "tg://resolve?domain=ZelmoraBot&start=abc&x=1"};
        QTest::newRow("no scheme: https put in front, spaces trimmed")
            << "  t.me/ZelmoraBot  " << false << true
            << QStringList{"https://t.me/ZelmoraBot", "tg://resolve?domain=ZelmoraBot"};
        QTest::newRow("older long host, later segments dropped")
            << "https://telegram.me/ZelmoraBot/extra" << false << true
            << QStringList{"https://telegram.me/ZelmoraBot/extra",
                           "tg://resolve?domain=ZelmoraBot"};
        // Keys stay unique: the query's domain overwrites the one taken from the path instead of
        // appearing a second time.
        QTest::newRow("a domain parameter replaces the first one in place")
            << "https://t.me/ZelmoraBot?a=1&domain=Other" << false << true
            << QStringList{"https://t.me/ZelmoraBot?a=1&domain=Other",
                           "tg://resolve?domain=Other&a=1"};
        // Both "+" and "%26" are passed on exactly as they came, with no decoding in between.
        QTest::newRow("form-encoded values")
            << "https://t.me/ZelmoraBot?start=a+b%26c" << false << true
            << QStringList{"https://t.me/ZelmoraBot?start=a+b%26c",
                           "tg://resolve?domain=ZelmoraBot&start=a+b%26c"};
        QTest::newRow("other host: no second launch")
            << "https://example.org/ZelmoraBot?start=abc" << false << false
            << QStringList{"https://example.org/ZelmoraBot?start=abc"};
        // Without a path segment there is no domain to resolve, so the start parameter alone does
        // not lead to a tg link.
        QTest::newRow("Telegram host, empty path: no second launch")
            << "https://t.me/?start=abc" << false << false
            << QStringList{"https://t.me/?start=abc"};
        QTest::newRow("unparsable: nothing launched")
            << "http://[bad" << false << false << QStringList{};
        QTest::newRow("not a web scheme: nothing launched")
            << "httpx-handler:run" << false << false << QStringList{};
    }
    void launches() {
        QFETCH(QString, link);
        QFETCH(bool, acceptWeb);
        QFETCH(bool, result);
        QFETCH(QStringList, opened);
        // acceptTg keeps its default of true, so the false results in the table come from links
        // that have no fallback or are not launched.
        opener->acceptWeb = acceptWeb;
        QCOMPARE(openTelegramLink(link), result);
        QCOMPARE(opener->opened, opened);
    }

    void refusedFallbackGivesNo() {
        opener->acceptTg = false;
        QVERIFY(!openTelegramLink("https://t.me/ZelmoraBot"));
        // A count of two shows that the fallback was tried and refused, not skipped.
        QCOMPARE(opener->opened.size(), 2);
    }

    void throwingOpenerCountsAsNo() {
        // Makes both schemes throw; the first exception must not prevent the second attempt, and
        // neither may escape.
        opener->fail = true;
        QVERIFY(!openTelegramLink("https://t.me/ZelmoraBot"));
        QCOMPARE(opener->opened.size(), 2); // both attempts made, both failed
    }
};

QTEST_GUILESS_MAIN(TestTelegramLauncher)
#include "test_telegram_launcher.moc"
