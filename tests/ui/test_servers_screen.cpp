/*
 * Checks the server list from the home screen's selector down to single tiles. init() opens the
 * gate, signs in and waits for the servers holder; each test then publishes a catalogue, opens the
 * list through openWith() and taps, pulls or reads. Results come from three places: items found by
 * object name, the holder's own state through selectedCode(), and the harness's record of notices,
 * requests and stacked screens. A depth of 1 means the list has closed and the home screen is
 * back.
 */
#include "screen_states.h"
#include "view_harness.h"

#include <QSignalSpy>
#include <QTest>

using namespace ScreenStates;

// The server list over the home screen's scripted catalogue holder: groups, locks, the hint,
// picks, pull-to-refresh and the failure views.
class TestServersScreen : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        // The tests publish to this holder and spy on it, so it must exist before any of them goes
        // on.
        QTRY_VERIFY(_ui->servers());
        _ui->publish(_ui->vpn(), VpnDisconnected{});
    }
    void cleanup() { _ui.reset(); }

    // The badge goes by the server, the icon by the account as well: nl-1 has the same badge here
    // as in freeAccountSeesLocks(), yet shows "rack" here and "lock" there. The selected de-1
    // shows "check" instead of "rack".
    void premiumHasNoHintAndNoLocks() {
        open(serversLoaded(sampleCatalogue(), "de-1", true));
        QVERIFY(!_ui->find("freeTierHint"));
        for (const Server& server : sampleCatalogue())
            QVERIFY(iconOf(server.code) != u"lock");
        QCOMPARE(iconOf("de-1"), QStringLiteral("check"));
        QCOMPARE(iconOf("nl-1"), QStringLiteral("rack"));
        QCOMPARE(badgeOf("nl-1"), QStringLiteral("مدفوع"));
        QCOMPARE(badgeOf("de-1"), QStringLiteral("مجاني"));
        _ui->click("serverTile_nl-1");
        QTRY_COMPARE(_ui->depth(), 1);
        QCOMPARE(selectedCode(), QStringLiteral("nl-1"));
    }

    // A free account: the hint first; paid servers locked, muted, and a tap only tells why.
    void freeAccountSeesLocks() {
        open(serversLoaded(sampleCatalogue(), "de-1", false));
        QVERIFY(_ui->find("freeTierHint"));
        QCOMPARE(iconOf("nl-1"), QStringLiteral("lock"));
        QCOMPARE(nameColourOf("nl-1"), QStringLiteral("#b5aeaa"));
        QCOMPARE(nameColourOf("tr-1"), QStringLiteral("#ffffff"));
        QCOMPARE(badgeOf("nl-1"), QStringLiteral("مدفوع"));
        // Created after the list is open, so the states published on the way there are not
        // counted; a locked tap must then cause no state change at all.
        QSignalSpy changes(_ui->servers(), &ServersCubit::stateChanged);
        _ui->click("serverTile_nl-1");
        QTRY_COMPARE(_ui->notices().text(),
                     QStringLiteral("هذا السيرفر متاح للاشتراك المدفوع فقط"));
        // The notice is information, not an error, and must not be styled as a failure.
        QVERIFY(!_ui->notices().failure());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(selectedCode(), QStringLiteral("de-1"));
        QVERIFY(_ui->showsOnTop("serversScreen"));
    }

    // Groups by exact location, in order of first occurrence; the header flag is the first
    // server's, even when a later one has a valid code.
    void groupsByExactLocation() {
        // Four servers give three groups: "frankfurt" differs by case and "Frankfurt " by its
        // trailing space, while d joins a although b and c stand between them. The first group
        // keeps a's globe, not d's flag.
        open(serversLoaded({{"a", "A", "Frankfurt", "🌐", true, ""},
                            {"b", "B", "frankfurt", "🇩🇪", true, ""},
                            {"c", "C", "Frankfurt ", "🇩🇪", true, ""},
                            {"d", "D", "Frankfurt", "🇩🇪", true, ""}},
                           "a", true));
        QStringList titles;
        QStringList flags;
        collect(_ui->window()->contentItem(), titles, flags);
        QCOMPARE(titles, QStringList({"Frankfurt", "frankfurt", "Frankfurt "}));
        QCOMPARE(flags, QStringList({"🌐", "🇩🇪", "🇩🇪"}));
    }

    // Selected and locked: the lock in green on a green square, a muted name, only the notice.
    void selectedAndLocked() {
        open(serversLoaded({{"p", "Paid", "X", "🇩🇪", false, ""}}, "p", false));
        QCOMPARE(iconOf("p"), QStringLiteral("lock"));
        // The icon's name stays "lock" when the server is selected; only its colour tells the
        // selection, so the colour is read from the item itself.
        QQuickItem* icon = iconItem("p");
        QCOMPARE(icon->property("color").value<QColor>().name(), QStringLiteral("#3dbe7a"));
        QCOMPARE(nameColourOf("p"), QStringLiteral("#b5aeaa"));
        _ui->click("serverTile_p");
        QTRY_COMPARE(_ui->notices().text(),
                     QStringLiteral("هذا السيرفر متاح للاشتراك المدفوع فقط"));
        QVERIFY(_ui->showsOnTop("serversScreen"));
    }

    // Tapping the server already selected picks it again and closes the list.
    void pickingTheSelectedOneCloses() {
        open(serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->click("serverTile_de-1");
        QTRY_COMPARE(_ui->depth(), 1);
    }

    // A pull reloads: the list gives way to the spinner until the answer.
    void pullToRefresh() {
        open(serversLoaded(sampleCatalogue(), "de-1", true));
        QQuickItem* list = _ui->find("serversList");
        // The press starts 80 px below the list's top edge, in the middle of its width, and is
        // given in window coordinates as QTest expects.
        QPoint at = list->mapToScene(QPointF(list->width() / 2, 80)).toPoint();
        QTest::mousePress(_ui->window(), Qt::LeftButton, Qt::NoModifier, at);
        // Sixteen moves of 14 px drag 224 px downwards, with a 16 ms delay for each, so the list
        // sees a gradual drag and not one jump.
        for (int step = 0; step < 16; ++step) {
            at.ry() += 14;
            QTest::mouseMove(_ui->window(), at, 16);
        }
        QTest::mouseRelease(_ui->window(), Qt::LeftButton, Qt::NoModifier, at);
        // One pull has to bring the count to 2, so one request is already counted before it. The
        // spinner then stays until the failure published below stands in for the answer.
        QTRY_COMPARE(_ui->catalogueRequests(), 2);
        QTRY_VERIFY(_ui->find("serversSpinner"));
        QVERIFY(!_ui->find("serversList"));
        _ui->publish(_ui->servers(), ServersFailure{"تعذّر الاتصال بالخادم"});
        QTRY_VERIFY(_ui->find("serversFailure"));
    }

    void failureViews_data() {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("message");
        QTest::newRow("failed") << true << "انتهت مهلة الاتصال، حاول مرة أخرى";
        QTest::newRow("empty") << false << "لا توجد سيرفرات متاحة حالياً";
    }
    void failureViews() {
        QFETCH(bool, failed);
        QFETCH(QString, message);
        // The list is opened on a good catalogue first, since openWith() publishes a
        // ServersLoaded; the failing or empty state then replaces it while the screen is showing.
        openWith(serversLoaded(sampleCatalogue(), "de-1", false));
        if (failed)
            _ui->publish(_ui->servers(), ServersFailure{message});
        else
            _ui->publish(_ui->servers(), serversLoaded({}, {}, false));
        QTRY_COMPARE(_ui->find("failureMessage")->property("text").toString(), message);
        QVERIFY(!_ui->find("freeTierHint"));
        _ui->click("retryButton");
        QTRY_COMPARE(_ui->catalogueRequests(), 2);
        QTRY_VERIFY(_ui->find("serversSpinner"));
    }

    void backLeavesTheSelection() {
        open(serversLoaded(sampleCatalogue(), "de-1", false));
        QSignalSpy changes(_ui->servers(), &ServersCubit::stateChanged);
        _ui->click("backButton");
        QTRY_COMPARE(_ui->depth(), 1);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(selectedCode(), QStringLiteral("de-1"));
    }

private:
    // Gives an empty string both when the state is not ServersLoaded and when it has no selected
    // server, so comparing with a code checks both at once.
    QString selectedCode() const {
        const auto* loaded = std::get_if<ServersLoaded>(&_ui->servers()->state());
        return loaded && loaded->selected ? loaded->selected->code : QString();
    }
    // The state is published and settled before the selector is tapped, so the screen opens on a
    // filled catalogue. The last settle lets the opening finish before a test aims at a tile.
    void openWith(const ServersLoaded& state) {
        _ui->publish(_ui->servers(), state);
        _ui->settle(300);
        _ui->click("serverSelector");
        QTRY_VERIFY(_ui->showsOnTop("serversScreen"));
        _ui->settle();
    }
    void open(const ServersLoaded& state) { openWith(state); }
    QQuickItem* tile(const QString& code) const { return _ui->find("serverTile_" + code); }
    // Searches depth first through the visual children, starting at the item itself, and gives
    // null when nothing matches. Starting from one tile matters: the tiles share the names
    // "tileIcon", "tileBadge" and "tileName", so a search over the whole window could answer for
    // another server.
    QQuickItem* child(QQuickItem* item, const QString& name) const {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* c : item->childItems())
            if (QQuickItem* found = child(c, name))
                return found;
        return nullptr;
    }
    QQuickItem* iconItem(const QString& code) const { return child(tile(code), "tileIcon"); }
    QString iconOf(const QString& code) const {
        return iconItem(code)->property("name").toString();
    }
    QString badgeOf(const QString& code) const {
        return child(tile(code), "tileBadge")->property("text").toString();
    }
    QString nameColourOf(const QString& code) const {
        return child(tile(code), "tileName")->property("color").value<QColor>().name();
    }
    // Adds an item before its children and takes siblings in childItems() order, which is the
    // order groupsByExactLocation() compares. An invisible item is skipped with everything under
    // it, so hidden headers do not count.
    void collect(QQuickItem* item, QStringList& titles, QStringList& flags) const {
        if (!item || !item->isVisible())
            return;
        if (item->objectName() == u"groupTitle")
            titles << item->property("text").toString();
        if (item->objectName() == u"groupFlag")
            flags << item->property("text").toString();
        for (QQuickItem* c : item->childItems())
            collect(c, titles, flags);
    }

    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestServersScreen)
#include "test_servers_screen.moc"
