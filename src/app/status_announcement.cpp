#include "app/status_announcement.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QTimer>

void StatusAnnouncement::setItem(QQuickItem* item) {
    if (_item == item)
        return;
    _item = item;
    emit itemChanged();
}

void StatusAnnouncement::setText(const QString& text) {
    if (_hasText && _text == text)
        return;
    const bool first = !_hasText;
    _text = text;
    _hasText = true;
    emit textChanged();
    if (first || _pending)
        return;
    // Once the bindings of this change have all run, so the item's name is the new text when a
    // reader asks for it; changes within one turn of the event loop are announced once.
    _pending = true;
    QTimer::singleShot(0, this, &StatusAnnouncement::announce);
}

void StatusAnnouncement::announce() {
    _pending = false;
    // Nothing is said for a screen the user cannot see (covered, or its window hidden).
    if (!_item || !_item->isVisible() || !_item->window() || !_item->window()->isVisible())
        return;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent shown(_item.data(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
