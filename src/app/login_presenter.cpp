/*
 * Checks the sign-in fields, passes a submit to the login holder and acts on the state that comes
 * back. submit() reports just that a login was requested; the outcome arrives in follow(), which
 * updates the kind behind busy() and then shows the failure or hands over to the authentication
 * holder. That holder is stored but not followed, so it has to be set before a success arrives.
 */
#include "app/login_presenter.h"

#include "app/holder_follow.h"
#include "app/notice_center.h"
#include "bloc/auth/auth_contract.h"
#include "bloc/login/login_contract.h"
#include "bloc/state_holder.h"
#include "utils/text/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginPresenter, "LoginPresenter")

LoginPresenter::LoginPresenter(QObject* parent) : QObject(parent) {}

QString LoginPresenter::ruleMessage(const QString& field, const QString& text) {
    std::optional<QString> message;
    if (field == u"username")
        message = Validators::username(text);
    else if (field == u"password")
        message = Validators::password(text);
    // A field name other than these two has no rule and yields an empty text, the same as a valid
    // entry.
    return message.value_or(QString());
}

void LoginPresenter::setLogin(QObject* login) {
    if (!followHolder(_login, login, this, &LoginPresenter::follow))
        return;
    // Takes just the kind, so busy() is right at once; the notice and hand-over steps of follow()
    // are not part of this.
    _kind = holderKind(_login);
    emit inputsChanged();
    emit changed();
}

void LoginPresenter::setAuth(QObject* auth) {
    if (auth == _auth)
        return;
    _auth = auth;
    emit inputsChanged();
}

bool LoginPresenter::busy() const {
    return _kind == LoginContract::Kind::submitting;
}

bool LoginPresenter::submit(const QString& username, const QString& password) {
    if (busy() || !_login)
        return false;
    // The rules are checked again here, so a submit does not depend on the view having asked
    // messageFor().
    if (!ruleMessage(QStringLiteral("username"), username).isEmpty() ||
        !ruleMessage(QStringLiteral("password"), password).isEmpty())
        return false;
    QMetaObject::invokeMethod(_login, LoginContract::Command::submitForm, Q_ARG(QString, username),
                              Q_ARG(QString, password));
    return true;
}

void LoginPresenter::showArrivalNotice(const QString& text) {
    NoticeCenter* notices = NoticeCenter::installed();
    if (notices && !text.isEmpty())
        notices->showInfo(text);
}

void LoginPresenter::follow() {
    const QVariantMap state = holderState(_login);
    _kind = state.value(kindKey).toString();
    // Emitted before the outcome is handled, so bindings see busy() end before a notice or the
    // hand-over.
    emit changed();
    if (_kind == LoginContract::Kind::failure) {
        if (NoticeCenter* notices = NoticeCenter::installed())
            notices->showFailure(state.value(LoginContract::Key::message).toString());
    } else if (_kind == LoginContract::Kind::success) {
        if (!_auth) {
            qCWarning(lcLoginPresenter) << "❌ signed in with nobody to hand the session to";
            return;
        }
        // Passes the login holder itself, not its state. data() gives the plain QObject* that the
        // argument type names.
        QMetaObject::invokeMethod(_auth, AuthContract::Command::loggedInWith,
                                  Q_ARG(QObject*, _login.data()));
    }
}
