/*
 * Exposes switch rows to views and turns a write to `checkedOn` into a call of the `Change`
 * callback given at construction. The model doesn't store the written value itself; rows change
 * only through `setRows`.
 */
#include "app/setting_rows_model.h"

#include <utility>

SettingRowsModel::SettingRowsModel(Change change, QObject* parent)
    : RowsModel(parent), _change(std::move(change)) {}

int SettingRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant SettingRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row& row = _rows[index.row()];
    switch (role) {
    case KeyRole:
        return row.key;
    case TitleRole:
        return row.title;
    case HintRole:
        return row.hint;
    case CheckedOnRole:
        return row.checkedOn;
    case ChangeableRole:
        return row.changeable;
    default:
        return {};
    }
}

bool SettingRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != CheckedOnRole || !index.isValid() || index.row() >= _rows.size())
        return false;
    const Row& row = _rows[index.row()];
    // Checked here because `flags` marks every row editable, including those that can't be changed
    // now.
    if (!row.changeable)
        return false;
    // The owner answers with setRows, which also puts back a value it refused.
    _change(row.key, value.toBool());
    // True says the request reached the callback, not that the new value was kept.
    return true;
}

Qt::ItemFlags SettingRowsModel::flags(const QModelIndex& index) const {
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> SettingRowsModel::roleNames() const {
    return {{KeyRole, "key"},
            {TitleRole, "title"},
            {HintRole, "hint"},
            {CheckedOnRole, "checkedOn"},
            {ChangeableRole, "changeable"}};
}

void SettingRowsModel::setRows(const QList<Row>& rows) {
    // Keys identify rows, so they must be distinct and stable; a changed title or state updates
    // the row in place.
    replaceRows(_rows, rows, [](const Row& row) { return row.key; });
}
