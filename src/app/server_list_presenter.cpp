/*
 * Turns the state of a `ServersCubit` into what the server list screen shows, and turns a tapped
 * tile into a selection on that cubit. Each state change rebuilds the groups and emits `changed`,
 * on which the view kind, failure message and hint are computed afresh from the cubit's current
 * state. Picks arrive from the group model's signal and are checked against the catalogue before
 * they go to the cubit. Without a cubit the groups are empty and the view stays at loading.
 */
#include "app/server_list_presenter.h"

#include "app/active_home.h"
#include "app/home_presenter.h"
#include "app/notice_center.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcServerListPresenter, "ServerListPresenter")

QString ServerListPresenter::lockedNoticeText() {
    return tr("هذا السيرفر متاح للاشتراك المدفوع فقط");
}

QString ServerListPresenter::emptyCatalogueText() {
    return tr("لا توجد سيرفرات متاحة حالياً");
}

namespace {

ServerListModel::Row tileOf(const ServerInfo& server, const ServersLoaded& catalogue) {
    ServerListModel::Row tile;
    tile.code = server.code;
    tile.name = server.name;
    tile.location = server.location;
    tile.flag = server.flag();
    tile.description = server.description;
    tile.locked = catalogue.isLocked(server);
    tile.selected = catalogue.selected == server;
    tile.free = server.isFree;
    tile.badge = tile.free ? ServerListPresenter::tr("مجاني") : ServerListPresenter::tr("مدفوع");
    // What assistive technology reads: the name, the badge, then whether it is locked or chosen.
    tile.accessibleName = ServerListPresenter::tr("%1، %2").arg(server.name, tile.badge);
    // Each suffix wraps the text built so far, so a paid server X that is both locked and selected
    // reads "X، مدفوع، مقفل، محدد".
    if (tile.locked)
        tile.accessibleName = ServerListPresenter::tr("%1، مقفل").arg(tile.accessibleName);
    if (tile.selected)
        tile.accessibleName = ServerListPresenter::tr("%1، محدد").arg(tile.accessibleName);
    return tile;
}

} // namespace

ServerListPresenter::ServerListPresenter(QObject* parent) : QObject(parent) {
    connect(&_groups, &ServerGroupModel::pickRequested, this, &ServerListPresenter::pick);
    // The list shows the catalogue of the home screen that opened it.
    if (HomePresenter* home = ActiveHome::instance().presenter())
        setServers(home->servers());
}

QList<ServerGroupModel::Group> ServerListPresenter::groupsOf(const ServersState& servers) {
    const auto* catalogue = std::get_if<ServersLoaded>(&servers);
    if (!catalogue)
        return {};
    // Locations compare exactly; a group keeps the place where its location first occurs.
    QList<ServerGroupModel::Group> groups;
    // Servers located in A, B, A give two groups: A with the first and third server, then B with
    // the second. A group's flag is that of its first server.
    for (const ServerInfo& server : catalogue->servers) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.title == server.location; });
        // Inserting can move the list's storage, so the iterator is taken again from `insert`
        // before it is used below.
        if (group == groups.end())
            group = groups.insert(groups.end(), {server.location, server.flag(), {}});
        group->servers << tileOf(server, *catalogue);
    }
    return groups;
}

void ServerListPresenter::setServers(ServersCubit* servers) {
    // Drops the connection to the former cubit, whose later states would otherwise still trigger a
    // read.
    if (_servers)
        disconnect(_servers, nullptr, this, nullptr);
    _servers = servers;
    if (servers)
        connect(servers, &ServersCubit::stateChanged, this, &ServerListPresenter::readServers);
    // Reads at once, so the current state shows without waiting for the next change; with a null
    // cubit this empties the list.
    readServers();
}

void ServerListPresenter::readServers() {
    _groups.setGroups(_servers ? groupsOf(_servers->state()) : QList<ServerGroupModel::Group>{});
    emit changed();
}

// The result points into the cubit's own state. Use it straight away and don't keep it across a
// state change.
const ServersLoaded* ServerListPresenter::catalogue() const {
    return _servers ? std::get_if<ServersLoaded>(&_servers->state()) : nullptr;
}

ServerListPresenter::View ServerListPresenter::view() const {
    if (_servers && std::holds_alternative<ServersFailure>(_servers->state()))
        return Failure;
    // A loaded catalogue with no servers counts as a failure, and `failureMessage` then falls back
    // to the empty-catalogue text.
    if (const ServersLoaded* loaded = catalogue())
        return loaded->servers.isEmpty() ? Failure : List;
    return Loading;
}

QString ServerListPresenter::failureMessage() const {
    if (const auto* failure = _servers ? std::get_if<ServersFailure>(&_servers->state()) : nullptr)
        return failure->message;
    return emptyCatalogueText();
}

bool ServerListPresenter::showFreeTierHint() const {
    // The order matters: `List` is returned only when `catalogue()` is non-null, which makes the
    // dereference after it valid.
    return view() == List && !catalogue()->isPremium;
}

bool ServerListPresenter::pick(const QString& code) {
    const ServersLoaded* loaded = catalogue();
    if (!loaded)
        return false;
    // Looks the code up in the current catalogue, so a tile whose server has since gone matches
    // nothing and the answer is false.
    for (const ServerInfo& server : loaded->servers) {
        if (server.code != code)
            continue;
        if (loaded->isLocked(server)) {
            if (NoticeCenter* notices = NoticeCenter::installed()) {
                notices->hide();
                notices->showInfo(lockedNoticeText());
            }
            return false;
        }
        qCInfo(lcServerListPresenter).noquote() << "✅ picked" << code;
        // The pick can replace the state that `loaded` and `server` refer to, so neither is read
        // after this call.
        _servers->pick(server);
        emit picked();
        return true;
    }
    return false;
}

void ServerListPresenter::reload() {
    // Runs on its own; the outcome arrives as the holder's next states.
    if (_servers)
        _servers->load();
}
