/*
 * Serves a flat list of lines to the views, one role at a time. setLines() swaps the stored list
 * through replaceRows(), and data() and rowCount() read from that list.
 */
#include "app/protection_check_model.h"

#include "app/protection_texts.h"

int ProtectionCheckModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a line, and lines have no children.
    return parent.isValid() ? 0 : int(_lines.size());
}

QVariant ProtectionCheckModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _lines.size())
        return {};
    const Line& line = _lines[index.row()];
    switch (role) {
    case TitleRole:
        return line.title;
    case DetailRole:
        return line.detail;
    case ResultRole:
        return QVariant::fromValue(line.result);
    case ResultWordRole:
        return line.resultWord;
    case ColorRole:
        return QColor::fromRgba(line.color);
    case NameRole:
        // Title, result, then what was found: what a screen reader says of the line.
        return ProtectionTexts::lineName(line.title, line.resultWord, line.detail);
    default:
        return {};
    }
}

// Delegates bind to these strings, so a rename here must be made in the views too; the colour goes
// out as "tone".
QHash<int, QByteArray> ProtectionCheckModel::roleNames() const {
    return {{TitleRole, "title"},           {DetailRole, "detail"}, {ResultRole, "result"},
            {ResultWordRole, "resultWord"}, {ColorRole, "tone"},    {NameRole, "accessibleName"}};
}

void ProtectionCheckModel::setLines(const QList<Line>& lines) {
    // Only the key identifies a line, so a check that turns from Ok to Failed is still the same
    // row.
    replaceRows(_lines, lines, [](const Line& line) { return line.key; });
}
