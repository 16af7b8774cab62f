#pragma once

#include "app/screen_holder.h"
#include "bloc/register/register_cubit.h"
#include "models/registration_data.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AuthBloc;

// The account form's side in C++. A field's message is its rule's when the rule fails, else the
// text the last refusal gave for that field, which stays until the field is edited or a new
// refusal replaces it. A submit sends the texts as one RegistrationData with the registration
// link's one-time key, and only while every field is fine. The outcome: a refusal's field texts
// go under their fields and its general text into the error dialog; a success opens the success
// dialog, and once the user has read it the form leaves for the first screen, and on to sign-in
// with a notice unless the user is already signed in. It has the screen's own RegisterCubit and
// reads the root's AuthBloc.
class AccountFormPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The one-time key of the registration link the route carried.
    Q_PROPERTY(
        QString registrationKey READ registrationKey WRITE setRegistrationKey NOTIFY inputsChanged)
    // Counts the changes of the server texts: a field's validator reads it so that it runs
    // again when its server text comes or goes.
    Q_PROPERTY(int serverTextsRevision READ serverTextsRevision NOTIFY serverTextsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    // Confirm is the form's own second password; the others are the backend's fields.
    enum Field { LastName, FirstName, Username, PhoneNumber, Password, Confirm };
    Q_ENUM(Field)

    // The form's texts as typed.
    struct Texts {
        QString lastName;
        QString firstName;
        QString username;
        QString phoneNumber;
        QString password;
        QString confirm;

        QString of(Field field) const;
    };

    static QString accountMadeNotice();

    explicit AccountFormPresenter(QObject* parent = nullptr);

    // The local rule's message for a field, or an empty text.
    static QString ruleMessage(Field field, const QString& text, const QString& password);
    // The account the texts describe, with the key.
    static RegistrationData dataOf(const Texts& texts, const QString& registrationKey);
    // The form's field a refusal names by the backend's field name, if it is one.
    static std::optional<Field> fieldNamed(const QString& backendName);

    // The holders it reads and drives (the screen's own and the root's unless set here).
    void setRegistration(RegisterCubit* registration);
    RegisterCubit* registration() const { return _registration; }
    void setAuth(AuthBloc* auth);
    QString registrationKey() const { return _registrationKey; }
    void setRegistrationKey(const QString& key);
    // The texts the last refusal gave, by field, less those edited since.
    QMap<Field, QString> serverTexts() const { return _serverTexts; }
    int serverTextsRevision() const { return _serverTextsRevision; }
    bool busy() const;

    // What shows under the field: the rule's message, else the stored server text.
    Q_INVOKABLE QString messageFor(Field field, const QString& text,
                                   const QString& password = {}) const;
    // The user edited `field`: its server text goes. Whether the whole form is to be checked
    // now (a password field edited while both hold text).
    Q_INVOKABLE bool edit(Field field, const QString& password, const QString& confirm);
    // Sends the account; whether it went (not while one is on its way, not while a field shows
    // a message, never without a key).
    Q_INVOKABLE bool submit(const QString& lastName, const QString& firstName,
                            const QString& username, const QString& phoneNumber,
                            const QString& password, const QString& confirm) {
        return submit(Texts{.lastName = lastName,
                            .firstName = firstName,
                            .username = username,
                            .phoneNumber = phoneNumber,
                            .password = password,
                            .confirm = confirm});
    }
    bool submit(const Texts& texts);
    // The user has read the success dialog.
    Q_INVOKABLE void acknowledgeSuccess();

signals:
    void inputsChanged();
    void changed();
    void serverTextsChanged();
    // A refusal named fields: check the form so their texts show.
    void fieldsRefused();
    void failureDialogRequested(const QString& text);
    void successDialogRequested();
    // Leave for the first screen; `signInNotice` is followed by the sign-in screen showing it.
    void backToStart();
    void signInOffered(const QString& signInNotice);

private:
    void follow();
    void _serverTextsChangedNow();

    ScreenHolder<RegisterCubit> _own;
    QPointer<RegisterCubit> _registration;
    QPointer<AuthBloc> _auth;
    QString _registrationKey;
    QMap<Field, QString> _serverTexts;
    int _serverTextsRevision = 0;
};
