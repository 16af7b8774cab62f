#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The account form's rules and the backend's field texts: a field's message is its rule's when
// the rule fails, else the text the last refusal gave for that field, which stays until the
// field is edited or a new refusal replaces it. Submits with the registration link's one-time
// key.
//   fields: "last_name", "first_name", "username", "phone_number", "password", "confirm"
class RegisterForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // The one-time key of the registration link the route carried.
    Q_PROPERTY(QString registrationKey READ registrationKey WRITE setRegistrationKey NOTIFY
                   registrationKeyChanged)
    Q_PROPERTY(QVariantMap serverErrors READ serverErrors NOTIFY serverErrorsChanged)
public:
    explicit RegisterForm(QObject* parent = nullptr);

    // The local rule's message for a field, or an empty text.
    static QString ruleMessage(const QString& field, const QString& text, const QString& password);

    QObject* cubit() const { return _cubit; }
    void setCubit(QObject* cubit);
    QString registrationKey() const { return _registrationKey; }
    void setRegistrationKey(const QString& key);
    QVariantMap serverErrors() const { return _serverErrors; }

    // What shows under the field: the rule's message, else the stored server text.
    Q_INVOKABLE QString messageFor(const QString& field, const QString& text,
                                   const QString& password = {}) const;
    // The field was edited: its server text goes. Whether there was one.
    Q_INVOKABLE bool dropServerError(const QString& field);
    // A refusal arrived: its field texts replace the stored ones. Whether there are any.
    Q_INVOKABLE bool takeRefusal(const QVariantMap& fieldErrors);
    // Hands the texts as typed, with the key, to the registration.
    Q_INVOKABLE void submit(const QString& firstName, const QString& lastName,
                            const QString& password, const QString& phone, const QString& username);

signals:
    void cubitChanged();
    void registrationKeyChanged();
    void serverErrorsChanged();

private:
    QPointer<QObject> _cubit;
    QString _registrationKey;
    QVariantMap _serverErrors;
};
