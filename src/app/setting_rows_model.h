#pragma once

#include "app/rows_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The settings screen's switches: each choice's title and hint, whether it is on and whether
// it can be changed now. A view turns a switch by writing the row's `checkedOn`; the owner
// decides and the row shows what it decided.
class SettingRowsModel : public RowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsPresenter")
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, HintRole, CheckedOnRole, ChangeableRole };

    struct Row {
        QString key;
        QString title;
        QString hint;
        bool checkedOn = false;
        bool changeable = false;
        bool operator==(const Row&) const = default;
    };
    using Change = std::function<void(const QString& key, bool on)>;

    explicit SettingRowsModel(Change change, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The same keys in the same order keep their rows (and a switch its keyboard focus); only
    // their values change.
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return _rows; }

private:
    Change _change;
    QList<Row> _rows;
};
