#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Makes a changing status heard wherever the keyboard focus is. Qt 6.4 has neither a live-region
// property nor an announcement call, and screen readers speak a name change only of the focused
// object; what they do speak unasked is a notification that shows. So each time `text` changes,
// `item` (declared with the Notification role and the same text as its name) tells assistive
// technology that it shows again (AT-SPI: object:state-changed:showing). The text the item has
// when it appears is not announced: the reader meets it with the screen.
class StatusAnnouncement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    using QObject::QObject;

    QQuickItem* item() const { return _item; }
    void setItem(QQuickItem* item);
    QString text() const { return _text; }
    void setText(const QString& text);

signals:
    void itemChanged();
    void textChanged();

private:
    void announce();

    QPointer<QQuickItem> _item;
    QString _text;
    bool _hasText = false;
    bool _pending = false;
};
