/*
 * Follows a catalogue from ServersLoaded through ServerListPresenter::groupsOf() into
 * ServerGroupModel, which holds one ServerListModel per location. The first test reads the tiles'
 * roles by name. The second applies further catalogues to the same model and counts its signals,
 * to tell values changed in place from a list built anew.
 */
#include "app/server_list_presenter.h"

#include <QSignalSpy>
#include <QTest>

namespace {

ServerInfo server(const QString& code, const QString& location, bool isFree) {
    ServerInfo info;
    info.code = code;
    info.name = code;
    info.location = location;
    info.countryCode = QStringLiteral("DE");
    info.isFree = isFree;
    return info;
}

// The two Frankfurt servers have Amsterdam between them, so grouping must gather entries that
// aren't neighbours. A code that matches no server, such as "", leaves the selection as
// ServersLoaded starts it.
ServersLoaded catalogue(const QString& selected, bool premium) {
    ServersLoaded loaded;
    loaded.isPremium = premium;
    loaded.servers = {server("de-1", "Frankfurt", true), server("nl-1", "Amsterdam", false),
                      server("de-2", "Frankfurt", false)};
    for (const ServerInfo& entry : loaded.servers)
        if (entry.code == selected)
            loaded.selected = entry;
    return loaded;
}

// roleNames() maps number to name, so key() looks it up backwards. An unknown name gives 0, which
// is Qt::DisplayRole, and no error.
QVariant role(const ServerListModel* tiles, int row, const QByteArray& name) {
    return tiles->data(tiles->index(row), tiles->roleNames().key(name));
}

} // namespace

// The server list's models: locations in catalogue order with their tiles' roles, and a new
// selection or tier that keeps every row (a tile's keyboard focus stays) and changes only values.
class TestServerListModel : public QObject {
    Q_OBJECT
private slots:
    void groupsAndRoles() {
        ServerGroupModel groups;
        groups.setGroups(ServerListPresenter::groupsOf(catalogue("de-1", false)));
        // Locations come in the order of their first server, not by alphabet.
        QCOMPARE(groups.titles(), (QList<QString>{"Frankfurt", "Amsterdam"}));
        const ServerListModel* frankfurt = groups.servers(0);
        QCOMPARE(frankfurt->rowCount(), 2);
        QCOMPARE(role(frankfurt, 0, "code").toString(), QStringLiteral("de-1"));
        QCOMPARE(role(frankfurt, 0, "group").toString(), QStringLiteral("Frankfurt"));
        QCOMPARE(role(frankfurt, 0, "flag").toString(), QStringLiteral("🇩🇪"));
        QVERIFY(role(frankfurt, 0, "selected").toBool());
        QCOMPARE(role(frankfurt, 0, "icon").toString(), QStringLiteral("check"));
        QCOMPARE(role(frankfurt, 0, "accessibleName").toString(),
                 QStringLiteral("de-1، مجاني، محدد"));
        // de-2 is not free and the account is not premium, so it is locked.
        QVERIFY(role(frankfurt, 1, "locked").toBool());
        QCOMPARE(role(frankfurt, 1, "icon").toString(), QStringLiteral("lock"));
        QCOMPARE(role(frankfurt, 1, "badge").toString(), QStringLiteral("مدفوع"));
        // An index past the last location gives null.
        QVERIFY(!groups.servers(2));
    }

    void aNewSelectionKeepsTheRows() {
        ServerGroupModel groups;
        groups.setGroups(ServerListPresenter::groupsOf(catalogue("de-1", false)));
        ServerListModel* frankfurt = groups.servers(0);
        // The spies start after the first fill, so its signals aren't counted.
        QSignalSpy groupResets(&groups, &QAbstractItemModel::modelReset);
        QSignalSpy resets(frankfurt, &QAbstractItemModel::modelReset);
        QSignalSpy changes(frankfurt, &QAbstractItemModel::dataChanged);

        // Same locations and servers, but de-2 is now selected and the account is premium.
        groups.setGroups(ServerListPresenter::groupsOf(catalogue("de-2", true)));
        // The very same object must remain: a replaced model would rebuild its tiles and lose the
        // focus.
        QCOMPARE(groups.servers(0), frankfurt);
        QCOMPARE(groupResets.size(), 0);
        QCOMPARE(resets.size(), 0);
        // Both rows differ: de-1 loses the selection, de-2 gains it and is unlocked.
        QCOMPARE(changes.size(), 2);
        QVERIFY(!role(frankfurt, 0, "selected").toBool());
        QVERIFY(role(frankfurt, 1, "selected").toBool());
        QVERIFY(!role(frankfurt, 1, "locked").toBool());

        // Other locations: the list is made again.
        ServersLoaded other = catalogue("", false);
        // Dropping de-1 and nl-1 leaves de-2 alone, so two locations become one.
        other.servers.removeFirst();
        other.servers.removeFirst();
        groups.setGroups(ServerListPresenter::groupsOf(other));
        QCOMPARE(groupResets.size(), 1);
        QCOMPARE(groups.titles(), QList<QString>{"Frankfurt"});
        // The model is asked for again, since the earlier pointer need not outlive a reset.
        QCOMPARE(groups.servers(0)->rowCount(), 1);
        groups.setGroups({});
        QCOMPARE(groupResets.size(), 2);
        QCOMPARE(groups.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerListModel)
#include "test_server_list_model.moc"
