/*
 * Turns the authentication state into the sign-out row's label and a confirmed dialog into a
 * single logout request. The row follows the bloc's state signal through changed().
 */
#include "app/sign_out_action.h"

#include "app/holder_provider.h"
#include "bloc/auth/auth_bloc.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignOutAction, "SignOutAction")

SignOutAction::SignOutAction(QObject* parent) : QObject(parent) {
    if (HolderProvider* holders = HolderProvider::installed())
        setAuth(holders->auth());
}

void SignOutAction::setAuth(AuthBloc* auth) {
    if (_auth)
        disconnect(_auth, nullptr, this, nullptr);
    _auth = auth;
    // A null bloc is accepted: the row then reads as idle and confirm() does nothing.
    if (auth)
        connect(auth, &AuthBloc::stateChanged, this, &SignOutAction::changed);
    emit changed();
}

bool SignOutAction::running() const {
    return _auth && std::holds_alternative<AuthLoggingOut>(_auth->state());
}

QString SignOutAction::label() const {
    return running() ? tr("جارٍ تسجيل الخروج…") : confirmTitle();
}

QString SignOutAction::confirmTitle() const {
    return tr("تسجيل الخروج");
}

QString SignOutAction::confirmText() const {
    return tr("هل تريد تسجيل الخروج من حسابك؟");
}

QString SignOutAction::confirmLabel() const {
    return tr("خروج");
}

QString SignOutAction::cancelLabel() const {
    return tr("إلغاء");
}

void SignOutAction::confirm() {
    // A second confirmation while the sign-out runs must not add a second request.
    if (running() || !_auth)
        return;
    qCInfo(lcSignOutAction).noquote() << "⏹️ sign-out confirmed";
    _auth->add(AuthLogoutRequested{});
}
