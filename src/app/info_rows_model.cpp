/*
 * Serves a flat list of icon, label and value rows to QML under named roles.
 */
#include "app/info_rows_model.h"

int InfoRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a row is being asked for its children, and rows in a flat list have
    // none.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant InfoRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row& row = _rows[index.row()];
    switch (role) {
    case IconRole:
        return row.icon;
    case LabelRole:
        return row.label;
    case ValueRole:
        return row.value;
    default:
        return {};
    }
}

QHash<int, QByteArray> InfoRowsModel::roleNames() const {
    return {{IconRole, "icon"}, {LabelRole, "label"}, {ValueRole, "value"}};
}

void InfoRowsModel::setRows(const QList<Row>& rows) {
    replaceRows(_rows, rows, [](const Row&) { return 0; });
}
