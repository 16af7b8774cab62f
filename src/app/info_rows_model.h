#pragma once

#include "app/rows_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Read-only rows of a card: an icon, what the row is and its value (the profile's
// subscription rows).
class InfoRowsModel : public RowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its presenter")
public:
    enum Role { IconRole = Qt::UserRole + 1, LabelRole, ValueRole };

    struct Row {
        QString icon;
        QString label;
        QString value;
        bool operator==(const Row&) const = default;
    };

    using RowsModel::RowsModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows of the same count keep their place; only their values change.
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return _rows; }

private:
    QList<Row> _rows;
};
