#pragma once

#include "app/rows_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

// The tiles of one location on the server list: each server with how it is shown (locked,
// chosen, its badge and icon) and what a screen reader says of it. A view picks a tile by
// writing its `selected` role; the owner decides, and the rows show what it decided.
class ServerListModel : public RowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ServerListPresenter")
public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        NameRole,
        LocationRole,
        FlagRole,
        LockedRole,
        SelectedRole,
        GroupRole,
        DescriptionRole,
        IconRole,
        BadgeRole,
        BadgeFreeRole,
        AccessibleNameRole
    };

    struct Row {
        QString code;
        QString name;
        QString location;
        QString flag;
        QString description;
        QString badge;
        // What a screen reader says of the tile.
        QString accessibleName;
        bool locked = false;
        bool selected = false;
        bool free = true;
        bool operator==(const Row&) const = default;
    };

    using RowsModel::RowsModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The same servers in the same order keep their rows; only their values change.
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return _rows; }

signals:
    void pickRequested(const QString& code);

private:
    QList<Row> _rows;
};

// The server list's locations in catalogue order, each with its flag and its own tiles.
class ServerGroupModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ServerListPresenter")
public:
    enum Role { TitleRole = Qt::UserRole + 1, FlagRole, ServersRole };

    struct Group {
        QString title;
        QString flag;
        QList<ServerListModel::Row> servers;
    };

    using QAbstractListModel::QAbstractListModel;
    ~ServerGroupModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The same locations in the same order keep their rows and tile models.
    void setGroups(const QList<Group>& groups);
    // The tiles of group `row`; null past the end.
    ServerListModel* servers(int row) const;
    QList<QString> titles() const;

signals:
    // A tile of any group was picked.
    void pickRequested(const QString& code);

private:
    struct Entry {
        QString title;
        QString flag;
        std::unique_ptr<ServerListModel> servers;
    };
    std::vector<Entry> _groups;
};
