/*
 * Serves the server list as two nested models: a group model whose rows are locations, and inside
 * each row a tile model of that location's servers. Content comes in through `setGroups`, which
 * updates existing tile models where it can and rebuilds them otherwise. Picks travel the other
 * way: a view writes a tile's `selected` role, the tile model emits the server's code, and the
 * group model forwards that signal. Neither model changes a row because of a pick; new rows have
 * to be set for that.
 */
#include "app/server_list_model.h"

#include <algorithm>

// A flat list: a valid parent is a row, and rows have no children.
int ServerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row& row = _rows[index.row()];
    switch (role) {
    case CodeRole:
        return row.code;
    case NameRole:
        return row.name;
    case LocationRole:
    case GroupRole:
        return row.location;
    case FlagRole:
        return row.flag;
    case LockedRole:
        return row.locked;
    case SelectedRole:
        return row.selected;
    case DescriptionRole:
        return row.description;
    case IconRole:
        // Locked wins over selected, so a row with both flags set shows "lock", not "check".
        return row.locked     ? QStringLiteral("lock")
               : row.selected ? QStringLiteral("check")
                              : QStringLiteral("rack");
    case BadgeRole:
        return row.badge;
    case BadgeFreeRole:
        return row.free;
    case AccessibleNameRole:
        return row.accessibleName;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const {
    return {{CodeRole, "code"},           {NameRole, "name"},
            {LocationRole, "location"},   {FlagRole, "flag"},
            {LockedRole, "locked"},       {SelectedRole, "selected"},
            {GroupRole, "group"},         {DescriptionRole, "description"},
            {IconRole, "icon"},           {BadgeRole, "badge"},
            {BadgeFreeRole, "badgeFree"}, {AccessibleNameRole, "accessibleName"}};
}

bool ServerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only writing true to `selected` counts. A false is refused, so a view can't clear the
    // selection, only pick another tile.
    if (role != SelectedRole || !value.toBool() || !index.isValid() || index.row() >= _rows.size())
        return false;
    emit pickRequested(_rows[index.row()].code);
    // True means the pick was passed on, not that the owner accepted it.
    return true;
}

// Locked rows are editable as well, so tapping one still reaches the owner, which can then explain
// the refusal.
Qt::ItemFlags ServerListModel::flags(const QModelIndex& index) const {
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

void ServerListModel::setRows(const QList<Row>& rows) {
    // The code is a row's identity: a new badge under the same code updates the row in place,
    // while a reordered list resets the model.
    replaceRows(_rows, rows, [](const Row& row) { return row.code; });
}

ServerGroupModel::~ServerGroupModel() = default;

int ServerGroupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_groups.size());
}

QVariant ServerGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= _groups.size())
        return {};
    const Entry& group = _groups[std::size_t(index.row())];
    switch (role) {
    case TitleRole:
        return group.title;
    case FlagRole:
        return group.flag;
    case ServersRole:
        // The model keeps ownership; the pointer is valid until a reset in `setGroups` or the
        // model's end.
        return QVariant::fromValue(group.servers.get());
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerGroupModel::roleNames() const {
    return {{TitleRole, "title"}, {FlagRole, "flag"}, {ServersRole, "servers"}};
}

void ServerGroupModel::setGroups(const QList<Group>& groups) {
    // Sizes are compared first because the three-argument `std::equal` would otherwise read past
    // the end of `_groups`. Titles A, B against B, A count as different and lead to a reset.
    const bool sameGroups =
        std::size_t(groups.size()) == _groups.size() &&
        std::equal(groups.begin(), groups.end(), _groups.begin(),
                   [](const Group& a, const Entry& b) { return a.title == b.title; });
    if (!sameGroups) {
        beginResetModel();
        // Destroys the old tile models, so it has to stay inside the reset, and pointers obtained
        // from `servers` earlier must not be used afterwards.
        _groups.clear();
        for (const Group& group : groups) {
            // The parent marks the tile model as owned from C++ for the QML engine; the
            // `unique_ptr` deletes it, which also takes it off the parent's child list.
            auto servers = std::make_unique<ServerListModel>(this);
            servers->setRows(group.servers);
            connect(servers.get(), &ServerListModel::pickRequested, this,
                    &ServerGroupModel::pickRequested);
            _groups.push_back({group.title, group.flag, std::move(servers)});
        }
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < groups.size(); ++row) {
        Entry& entry = _groups[std::size_t(row)];
        entry.servers->setRows(groups[row].servers);
        // Titles are equal here and the tile model pointer stays the same, so the flag is the one
        // role that can need reporting; tile changes are reported by the tile model itself.
        if (entry.flag != groups[row].flag) {
            entry.flag = groups[row].flag;
            emit dataChanged(index(int(row)), index(int(row)), {FlagRole});
        }
    }
}

ServerListModel* ServerGroupModel::servers(int row) const {
    return row >= 0 && std::size_t(row) < _groups.size() ? _groups[std::size_t(row)].servers.get()
                                                         : nullptr;
}

QList<QString> ServerGroupModel::titles() const {
    QList<QString> result;
    for (const Entry& group : _groups)
        result << group.title;
    return result;
}
