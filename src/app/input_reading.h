#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a text input declares for assistive technology to read it by (TextInputAccessible): its
// name and description, the text as the input shows it, and whether that text masks what was
// typed. A view attaches it to the input:
//     InputReading.shownText: displayText
//     InputReading.hidden: echoMode !== TextInput.Normal
class InputReading : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached to a text input")
    QML_ATTACHED(InputReading)
    Q_PROPERTY(QString name MEMBER _name)
    Q_PROPERTY(QString description MEMBER _description)
    Q_PROPERTY(QString shownText MEMBER _shownText)
    Q_PROPERTY(bool hidden MEMBER _hidden)
public:
    using QObject::QObject;

    static InputReading* qmlAttachedProperties(QObject* input);
    // The reading `input` declares, or null when it declares none.
    static const InputReading* of(const QObject* input);

    const QString& name() const { return _name; }
    const QString& description() const { return _description; }
    const QString& shownText() const { return _shownText; }
    bool hidden() const { return _hidden; }

private:
    QString _name;
    QString _description;
    QString _shownText;
    bool _hidden = false;
};
