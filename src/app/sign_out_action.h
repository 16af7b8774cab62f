#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthBloc;

// The sign-out offered on the profile and about screens: the row's label while idle and while a
// sign-out runs, the confirmation dialog's texts, and the sign-out itself once confirmed. It
// follows the root's AuthBloc.
class SignOutAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
public:
    explicit SignOutAction(QObject* parent = nullptr);

    void setAuth(AuthBloc* auth);

    bool running() const;
    QString label() const;
    QString confirmTitle() const;
    QString confirmText() const;
    QString confirmLabel() const;
    QString cancelLabel() const;

    // The user confirmed: the authentication state signs out; nothing while it already does.
    Q_INVOKABLE void confirm();

signals:
    void changed();

private:
    QPointer<AuthBloc> _auth;
};
