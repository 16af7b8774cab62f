#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The input rules for the views' forms: each answers the message to show under the field, or
// an empty text when the field is fine.
class FormRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString username(const QString& text) const;
    Q_INVOKABLE QString password(const QString& text) const;
};
