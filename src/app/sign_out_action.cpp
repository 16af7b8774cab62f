#include "app/sign_out_action.h"

#include "app/holder_follow.h"
#include "bloc/auth/auth_contract.h"
#include "bloc/state_holder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignOutAction, "SignOutAction")

SignOutAction::SignOutAction(QObject* parent) : QObject(parent) {}

void SignOutAction::setAuth(QObject* auth) {
    if (!followHolder(_auth, auth, this, &SignOutAction::changed))
        return;
    emit authChanged();
    emit changed();
}

bool SignOutAction::running() const {
    return holderKind(_auth) == AuthContract::Kind::loggingOut;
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
    if (running() || !_auth)
        return;
    qCInfo(lcSignOutAction).noquote() << "⏹️ sign-out confirmed";
    QMetaObject::invokeMethod(_auth, AuthContract::Command::requestLogout);
}
