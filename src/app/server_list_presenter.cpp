#include "app/server_list_presenter.h"

#include "app/holder_follow.h"
#include "app/notice_center.h"
#include "bloc/servers/servers_contract.h"
#include "bloc/state_holder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerListPresenter, "ServerListPresenter")

QString ServerListPresenter::lockedNoticeText() {
    return tr("هذا السيرفر متاح للاشتراك المدفوع فقط");
}

QString ServerListPresenter::emptyCatalogueText() {
    return tr("لا توجد سيرفرات متاحة حالياً");
}

namespace {

using namespace ServersContract;

QVariantMap tileOf(const QVariantMap& server) {
    const bool locked = server.value(ServerKey::isLocked).toBool();
    const bool selected = server.value(ServerKey::isSelected).toBool();
    const bool free = server.value(ServerKey::isFree).toBool();
    const QString icon = locked     ? QStringLiteral("lock")
                         : selected ? QStringLiteral("check")
                                    : QStringLiteral("rack");
    const QString badge =
        free ? ServerListPresenter::tr("مجاني") : ServerListPresenter::tr("مدفوع");
    // What assistive technology reads: the name, the badge, then whether it is locked or chosen.
    QString accessibleName =
        ServerListPresenter::tr("%1، %2").arg(server.value(ServerKey::name).toString(), badge);
    if (locked)
        accessibleName = ServerListPresenter::tr("%1، مقفل").arg(accessibleName);
    if (selected)
        accessibleName = ServerListPresenter::tr("%1، محدد").arg(accessibleName);
    return {
        {QStringLiteral("code"), server.value(ServerKey::code)},
        {QStringLiteral("name"), server.value(ServerKey::name)},
        {QStringLiteral("description"), server.value(ServerKey::description)},
        {QStringLiteral("locked"), locked},
        {QStringLiteral("selected"), selected},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("badge"), badge},
        {QStringLiteral("badgeFree"), free},
        {QStringLiteral("accessibleName"), accessibleName},
    };
}

} // namespace

ServerListPresenter::ServerListPresenter(QObject* parent) : QObject(parent) {}

QVariantList ServerListPresenter::groupsOf(const QVariantMap& serversState) {
    if (kindOf(serversState) != Kind::loaded)
        return {};
    // Locations compare exactly; a group keeps the place where its location first occurs.
    QList<QString> order;
    QHash<QString, QVariantMap> groups;
    for (const QVariant& entry : serversState.value(Key::servers).toList()) {
        const QVariantMap server = entry.toMap();
        const QString location = server.value(ServerKey::location).toString();
        auto group = groups.find(location);
        if (group == groups.end()) {
            order << location;
            group =
                groups.insert(location, {{QStringLiteral("title"), location},
                                         {QStringLiteral("flag"), server.value(ServerKey::flag)},
                                         {QStringLiteral("servers"), QVariantList{}}});
        }
        QVariantList tiles = group->value(QStringLiteral("servers")).toList();
        tiles << tileOf(server);
        group->insert(QStringLiteral("servers"), tiles);
    }
    QVariantList result;
    for (const QString& location : order)
        result << groups.value(location);
    return result;
}

void ServerListPresenter::setServers(QObject* servers) {
    if (!followHolder(_servers, servers, this, &ServerListPresenter::read))
        return;
    emit serversChanged();
    read();
}

void ServerListPresenter::read() {
    _state = holderState(_servers);
    emit changed();
}

QString ServerListPresenter::view() const {
    const QString kind = kindOf(_state);
    if (kind == Kind::failure)
        return QStringLiteral("failure");
    if (kind == Kind::loaded)
        return _state.value(Key::servers).toList().isEmpty() ? QStringLiteral("failure")
                                                             : QStringLiteral("list");
    return QStringLiteral("loading");
}

QString ServerListPresenter::failureMessage() const {
    if (kindOf(_state) == Kind::failure)
        return _state.value(Key::message).toString();
    return emptyCatalogueText();
}

bool ServerListPresenter::showFreeTierHint() const {
    return view() == u"list" && !_state.value(Key::isPremium).toBool();
}

bool ServerListPresenter::pick(const QString& code) {
    if (kindOf(_state) != Kind::loaded || !_servers)
        return false;
    for (const QVariant& entry : _state.value(Key::servers).toList()) {
        const QVariantMap server = entry.toMap();
        if (server.value(ServerKey::code).toString() != code)
            continue;
        if (server.value(ServerKey::isLocked).toBool()) {
            if (NoticeCenter* notices = NoticeCenter::installed()) {
                notices->hide();
                notices->showInfo(lockedNoticeText());
            }
            return false;
        }
        qCInfo(lcServerListPresenter).noquote() << "✅ picked" << code;
        QMetaObject::invokeMethod(_servers, Command::selectCode, Q_ARG(QString, code));
        return true;
    }
    return false;
}

void ServerListPresenter::reload() {
    if (_servers)
        QMetaObject::invokeMethod(_servers, Command::reload);
}
