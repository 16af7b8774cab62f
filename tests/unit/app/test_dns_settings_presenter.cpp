/*
 * Runs the DNS form's presenter against a real preferences file and a notice centre on a fake
 * clock. The store and the notices reach the presenter through static install() calls, so init()
 * wires fresh ones before a test and cleanup() unhooks them after it. The tests follow a choice
 * from the typed entries through errorFor() and save() to the "dns_servers" key, the summary and
 * the notice. A missing key means the server's own DNS.
 */
#include "app/dns_settings_presenter.h"
#include "app/notice_center.h"
#include "desktop/desktop_texts.h"
#include "fake_clock.h"
#include "platform/preferences_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings screen's DNS form: a message per wrong entry, nothing stored while one is wrong,
// the server's own stored at once. Over a preferences file in a temporary folder.
class TestDnsSettingsPresenter : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row, so a row starts with an empty
    // store and no notice left from the row before. The folder comes first because the store's
    // path lies in it.
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_shared<PreferencesStore>(_dir->filePath("prefs.ini"));
        DnsSettingsPresenter::install(_store);
        _notices = std::make_unique<NoticeCenter>(_clock);
        NoticeCenter::install(_notices.get());
    }
    // The notice centre is installed as a raw pointer while _notices owns it. Clearing it here
    // means the next init() can destroy the old object with nothing still pointing at it.
    void cleanup() {
        NoticeCenter::install(nullptr);
        DnsSettingsPresenter::install(nullptr);
    }

    void form_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("stored"); // after saving; empty: nothing stored
        // A null QString compares equal to an empty one, so this matches an "no error" answer of
        // either kind.
        const QString none;
        QTest::newRow("one IPv4") << QStringList{"1.1.1.1", "", ""} << QStringList{none, none, none}
                                  << "1.1.1.1";
        // The leading space is dropped and the run of zero groups shortened:
        // 2606:4700:4700:0:0:0:0:1111 is stored as 2606:4700:4700::1111.
        QTest::newRow("IPv4 and IPv6, canonical")
            << QStringList{" 1.1.1.1", "2606:4700:4700:0:0:0:0:1111", ""}
            << QStringList{none, none, none} << "1.1.1.1,2606:4700:4700::1111";
        // The empty middle field leaves no empty item in the stored list.
        QTest::newRow("a gap between") << QStringList{"1.1.1.1", "", "9.9.9.9"}
                                       << QStringList{none, none, none} << "1.1.1.1,9.9.9.9";
        QTest::newRow("only a later field")
            << QStringList{"", "", "9.9.9.9"} << QStringList{none, none, none} << "9.9.9.9";
        // A field with only a space counts as empty, and the message goes to the first field
        // alone.
        QTest::newRow("none given") << QStringList{"", " ", ""}
                                    << QStringList{DesktopTexts::dnsNoneGiven(), none, none} << "";
        // One wrong entry holds back the good one too; nothing is stored in part.
        QTest::newRow("a name, beside a good one")
            << QStringList{"1.1.1.1", "dns.google", ""}
            << QStringList{none, DesktopTexts::dnsNotAnAddress(), none} << "";
        QTest::newRow("each wrong entry its own message")
            << QStringList{"0.0.0.0", "1.1.1", "ff02::1"}
            << QStringList{DesktopTexts::dnsNotAServer(), DesktopTexts::dnsNotAnAddress(),
                           DesktopTexts::dnsNotAServer()}
            << "";
        // Repeats are found by address, not by spelling, and the later field carries the message.
        QTest::newRow("the same server written twice")
            << QStringList{"2001:db8::53", "", "2001:0db8:0:0:0:0:0:53"}
            << QStringList{none, none, DesktopTexts::dnsRepeated()} << "";
    }
    void form() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, errors);
        QFETCH(QString, stored);
        // With an older choice in place, a refused save can be told from one that erased or
        // replaced it.
        _store->writeText("dns_servers", "8.8.8.8"); // what was chosen before
        DnsSettingsPresenter presenter;
        QStringList shown;
        // errorFor() takes the whole list because a repeat, or a form with nothing in it, can't be
        // judged from one field.
        for (int index = 0; index < entries.size(); ++index)
            shown.append(presenter.errorFor(index, entries));
        QCOMPARE(shown, errors);

        QCOMPARE(presenter.save(entries), !stored.isEmpty());
        if (stored.isEmpty()) {
            // The older choice survives, and no notice is shown since the messages stand at the
            // fields.
            QCOMPARE(_store->readText("dns_servers"), std::optional<QString>("8.8.8.8"));
            QVERIFY(!_notices->shown());
            return;
        }
        QCOMPARE(_store->readText("dns_servers"), std::optional(stored));
        // The summary joins with the Arabic comma and a space, where the store has a plain comma.
        QCOMPARE(presenter.summary(), QString(stored).replace(",", "، "));
        QCOMPARE(_notices->text(), DesktopTexts::dnsSaved());
        QVERIFY(!_notices->failure());
    }

    // The switch: the server's own is stored at once; the own servers' form opens without
    // storing anything until it is saved.
    void choosingBetweenTheServersAndOwn() {
        DnsSettingsPresenter presenter;
        QVERIFY(!presenter.ownServers());
        QCOMPARE(presenter.summary(), DesktopTexts::dnsServersAutomatic());
        QCOMPARE(presenter.entries(), (QStringList{"", "", ""}));

        presenter.useOwnDns();
        QVERIFY(presenter.ownServers());
        QCOMPARE(presenter.summary(), DesktopTexts::dnsServersToType());
        // Opening the form changes only this presenter; the key appears with save().
        QVERIFY(!_store->readText("dns_servers"));
        QVERIFY(presenter.save({"9.9.9.9", "1.1.1.1", ""}));

        // A second presenter knows only what the store kept, which proves the choice was written.
        // Its entries are filled up to three fields again.
        DnsSettingsPresenter reopened; // the screen opened again
        QVERIFY(reopened.ownServers());
        QCOMPARE(reopened.entries(), (QStringList{"9.9.9.9", "1.1.1.1", ""}));
        reopened.useServerDns();
        QVERIFY(!reopened.ownServers());
        // Going back removes the key and doesn't write an empty text, so it reads as never chosen.
        QVERIFY(!_store->readText("dns_servers"));
        QCOMPARE(reopened.summary(), DesktopTexts::dnsServersAutomatic());
    }

    // A store that cannot keep the choice says so in red and keeps nothing.
    void refusedWrite() {
        // An ordinary file where the folder should be makes prefs.ini impossible to create, even
        // for root, whom folder permissions would not stop.
        const QString blocker = _dir->filePath("not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DnsSettingsPresenter::install(std::make_shared<PreferencesStore>(blocker + "/prefs.ini"));
        DnsSettingsPresenter presenter;
        presenter.useOwnDns();
        QVERIFY(!presenter.save({"1.1.1.1", "", ""}));
        QVERIFY(_notices->failure());
        QCOMPARE(_notices->text(), DesktopTexts::settingNotSaved());
    }

private:
    // Members are destroyed in reverse order, so the notices go before the clock they were built
    // on.
    FakeClock _clock;
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<PreferencesStore> _store;
    std::unique_ptr<NoticeCenter> _notices;
};

QTEST_GUILESS_MAIN(TestDnsSettingsPresenter)
#include "test_dns_settings_presenter.moc"
