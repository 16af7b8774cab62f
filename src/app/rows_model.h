#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

// A list model over a list of value rows. A new list whose rows have the same keys in the same
// order keeps its rows and reports only the values that changed, so a delegate (and its
// keyboard focus) stays where it is; any other list replaces the rows.
class RowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template <typename Row, typename KeyOf>
    void replaceRows(QList<Row>& rows, const QList<Row>& next, KeyOf keyOf) {
        const bool sameKeys =
            next.size() == rows.size() &&
            std::equal(next.begin(), next.end(), rows.begin(),
                       [&](const Row& a, const Row& b) { return keyOf(a) == keyOf(b); });
        if (!sameKeys) {
            beginResetModel();
            rows = next;
            endResetModel();
            return;
        }
        for (qsizetype row = 0; row < next.size(); ++row) {
            if (next[row] == rows[row])
                continue;
            rows[row] = next[row];
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
};
