#pragma once

#include "app/rows_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The lines of the protection screen - the report's checks or the self-test's probes - each with
// its title, the sentence of what was found, its result and the result's colour.
class ProtectionCheckModel : public RowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ProtectionPresenter")
public:
    // How a line came out: good, worth knowing, or a fault.
    enum Result { Ok, Notice, Failed };
    Q_ENUM(Result)

    enum Role {
        TitleRole = Qt::UserRole + 1,
        DetailRole,
        ResultRole,
        ResultWordRole,
        ColorRole,
        NameRole
    };

    struct Line {
        QString key; // the check's or probe's name, stable between reports
        QString title;
        QString detail;
        Result result = Ok;
        QString resultWord;
        QRgb color = 0;
        bool operator==(const Line&) const = default;
    };

    using RowsModel::RowsModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The same checks in the same order keep their rows (and a row's keyboard focus); only their
    // values change.
    void setLines(const QList<Line>& lines);
    const QList<Line>& lines() const { return _lines; }

private:
    QList<Line> _lines;
};
