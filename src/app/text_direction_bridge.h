#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// directionForText for the views: TextDirection.of(field.text, Qt.RightToLeft) → Qt.RightToLeft
// or Qt.LeftToRight.
class TextDirectionBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TextDirection)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE int of(const QString& text, int fallback = Qt::LeftToRight) const;
};
