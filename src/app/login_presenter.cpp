/*
 * Turns the form's submit into a call on the login holder, and that holder's state changes into a
 * notice or a session. submit() applies the same rules the views ask about through messageFor()
 * before it passes the texts on. The result comes back through stateChanged to follow(), so
 * nothing can be submitted until setHolders() has been given a login holder.
 */
#include "app/login_presenter.h"

#include "app/notice_center.h"
#include "bloc/auth/auth_bloc.h"
#include "utils/text/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginPresenter, "LoginPresenter")

LoginPresenter::LoginPresenter(QObject* parent) : QObject(parent) {
    HolderProvider* holders = HolderProvider::installed();
    setHolders(_own.get(), holders ? holders->auth() : nullptr);
}

// A validator answers with no message when the text passes; that becomes an empty string, which is
// what submit() tests for.
QString LoginPresenter::ruleMessage(Field field, const QString& text) {
    std::optional<QString> message;
    switch (field) {
    case Username:
        message = Validators::username(text);
        break;
    case Password:
        message = Validators::password(text);
        break;
    }
    return message.value_or(QString());
}

// The old login holder is cut off first, so its late states cannot reach follow() once another one
// is set.
void LoginPresenter::setHolders(LoginCubit* login, AuthBloc* auth) {
    if (_login)
        disconnect(_login, nullptr, this, nullptr);
    _login = login;
    _auth = auth;
    if (login)
        connect(login, &LoginCubit::stateChanged, this, &LoginPresenter::follow);
    emit changed();
}

bool LoginPresenter::busy() const {
    return _login && std::holds_alternative<LoginSubmitting>(_login->state());
}

bool LoginPresenter::submit(const QString& username, const QString& password) {
    // A second submit during LoginSubmitting is refused without disturbing the login that runs.
    if (busy() || !_login)
        return false;
    if (!ruleMessage(Username, username).isEmpty() || !ruleMessage(Password, password).isEmpty())
        return false;
    // Runs on its own; the outcome arrives as the holder's next states.
    _login->submit(username, password);
    return true;
}

void LoginPresenter::showArrivalNotice(const QString& text) {
    NoticeCenter* notices = NoticeCenter::installed();
    if (notices && !text.isEmpty())
        notices->showInfo(text);
}

void LoginPresenter::follow() {
    emit changed();
    if (const auto* failure = std::get_if<LoginFailure>(&_login->state())) {
        if (NoticeCenter* notices = NoticeCenter::installed())
            notices->showFailure(failure->message);
    } else if (const auto* success = std::get_if<LoginSuccess>(&_login->state())) {
        // This is null when no HolderProvider was installed at construction or the AuthBloc has
        // since been destroyed; the tokens are then dropped.
        if (!_auth) {
            qCWarning(lcLoginPresenter) << "❌ signed in with nobody to hand the session to";
            return;
        }
        // The pair goes from holder to holder in C++; the views never see it.
        _auth->add(AuthLoggedIn{success->tokens});
    }
}
