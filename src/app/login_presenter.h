#pragma once

#include "app/screen_holder.h"
#include "bloc/login/login_cubit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthBloc;

// The sign-in form's side in C++: the fields' rules, whether a login runs, what a submit does
// (nothing while one runs or while a field breaks its rule) and what the outcome means: a
// failure's text goes up as a red notice, a success goes to the authentication state, which
// takes the application home. It has the screen's own LoginCubit and the root's AuthBloc.
class LoginPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    enum Field { Username, Password };
    Q_ENUM(Field)

    explicit LoginPresenter(QObject* parent = nullptr);

    // The rule's message for a field, or an empty text when the text is fine.
    static QString ruleMessage(Field field, const QString& text);

    // The holders it reads and drives (the screen's own and the root's unless set here).
    void setHolders(LoginCubit* login, AuthBloc* auth);
    LoginCubit* login() const { return _login; }

    bool busy() const;

    Q_INVOKABLE QString messageFor(Field field, const QString& text) const {
        return ruleMessage(field, text);
    }
    // Sends the texts as typed; whether a login was started.
    Q_INVOKABLE bool submit(const QString& username, const QString& password);
    // A notice handed to the screen when it opened (an account just made): shown in gold.
    Q_INVOKABLE void showArrivalNotice(const QString& text);

signals:
    void changed();

private:
    void follow();

    ScreenHolder<LoginCubit> _own;
    QPointer<LoginCubit> _login;
    QPointer<AuthBloc> _auth;
};
