#include "app/server_list_presenter.h"

#include "app/active_home.h"
#include "app/home_presenter.h"
#include "app/notice_center.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerListPresenter, "ServerListPresenter")

QString ServerListPresenter::lockedNoticeText() {
    return tr("هذا السيرفر متاح للاشتراك المدفوع فقط");
}

QString ServerListPresenter::emptyCatalogueText() {
    return tr("لا توجد سيرفرات متاحة حالياً");
}

namespace {

QVariantMap tileOf(const ServerInfo& server, const ServersLoaded& catalogue) {
    const bool locked = catalogue.isLocked(server);
    const bool selected = catalogue.selected == server;
    const bool free = server.isFree;
    const QString icon = locked     ? QStringLiteral("lock")
                         : selected ? QStringLiteral("check")
                                    : QStringLiteral("rack");
    const QString badge =
        free ? ServerListPresenter::tr("مجاني") : ServerListPresenter::tr("مدفوع");
    // What assistive technology reads: the name, the badge, then whether it is locked or chosen.
    QString accessibleName = ServerListPresenter::tr("%1، %2").arg(server.name, badge);
    if (locked)
        accessibleName = ServerListPresenter::tr("%1، مقفل").arg(accessibleName);
    if (selected)
        accessibleName = ServerListPresenter::tr("%1، محدد").arg(accessibleName);
    return {
        {QStringLiteral("code"), server.code},
        {QStringLiteral("name"), server.name},
        {QStringLiteral("description"), server.description},
        {QStringLiteral("locked"), locked},
        {QStringLiteral("selected"), selected},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("badge"), badge},
        {QStringLiteral("badgeFree"), free},
        {QStringLiteral("accessibleName"), accessibleName},
    };
}

} // namespace

ServerListPresenter::ServerListPresenter(QObject* parent) : QObject(parent) {
    // The list shows the catalogue of the home screen that opened it.
    if (HomePresenter* home = ActiveHome::instance().presenter())
        setServers(home->servers());
}

QVariantList ServerListPresenter::groupsOf(const ServersState& servers) {
    const auto* catalogue = std::get_if<ServersLoaded>(&servers);
    if (!catalogue)
        return {};
    // Locations compare exactly; a group keeps the place where its location first occurs.
    QList<QString> order;
    QHash<QString, QVariantMap> groups;
    for (const ServerInfo& server : catalogue->servers) {
        const QString& location = server.location;
        auto group = groups.find(location);
        if (group == groups.end()) {
            order << location;
            group = groups.insert(location, {{QStringLiteral("title"), location},
                                             {QStringLiteral("flag"), server.flag()},
                                             {QStringLiteral("servers"), QVariantList{}}});
        }
        QVariantList tiles = group->value(QStringLiteral("servers")).toList();
        tiles << tileOf(server, *catalogue);
        group->insert(QStringLiteral("servers"), tiles);
    }
    QVariantList result;
    for (const QString& location : order)
        result << groups.value(location);
    return result;
}

void ServerListPresenter::setServers(ServersCubit* servers) {
    if (_servers)
        disconnect(_servers, nullptr, this, nullptr);
    _servers = servers;
    if (servers)
        connect(servers, &ServersCubit::stateChanged, this, &ServerListPresenter::changed);
    emit changed();
}

const ServersLoaded* ServerListPresenter::catalogue() const {
    return _servers ? std::get_if<ServersLoaded>(&_servers->state()) : nullptr;
}

QVariantList ServerListPresenter::groups() const {
    return _servers ? groupsOf(_servers->state()) : QVariantList{};
}

QString ServerListPresenter::view() const {
    if (_servers && std::holds_alternative<ServersFailure>(_servers->state()))
        return QStringLiteral("failure");
    if (const ServersLoaded* loaded = catalogue())
        return loaded->servers.isEmpty() ? QStringLiteral("failure") : QStringLiteral("list");
    return QStringLiteral("loading");
}

QString ServerListPresenter::failureMessage() const {
    if (const auto* failure = _servers ? std::get_if<ServersFailure>(&_servers->state()) : nullptr)
        return failure->message;
    return emptyCatalogueText();
}

bool ServerListPresenter::showFreeTierHint() const {
    return view() == u"list" && !catalogue()->isPremium;
}

bool ServerListPresenter::pick(const QString& code) {
    const ServersLoaded* loaded = catalogue();
    if (!loaded)
        return false;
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
        _servers->pick(server);
        return true;
    }
    return false;
}

void ServerListPresenter::reload() {
    // Runs on its own; the outcome arrives as the holder's next states.
    if (_servers)
        _servers->load();
}
