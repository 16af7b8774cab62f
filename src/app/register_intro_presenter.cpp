/*
 * Follows the holder that fetches the bot link and acts on each outcome. requestLink starts a
 * fetch, follow handles the resulting states, and a ready or failed one is consumed by resetting
 * the holder. The loading flag is read from the holder each time, not cached.
 */
#include "app/register_intro_presenter.h"

#include "app/holder_follow.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "bloc/register/register_link_contract.h"
#include "bloc/state_holder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegisterIntroPresenter, "RegisterIntroPresenter")

RegisterIntroPresenter::RegisterIntroPresenter(QObject* parent) : QObject(parent) {}

void RegisterIntroPresenter::setLink(QObject* link) {
    if (!followHolder(_link, link, this, &RegisterIntroPresenter::follow))
        return;
    emit linkChanged();
    emit changed();
}

bool RegisterIntroPresenter::loading() const {
    return holderKind(_link) == RegisterLinkContract::Kind::loading;
}

void RegisterIntroPresenter::requestLink() {
    if (!_link || loading())
        return;
    QMetaObject::invokeMethod(_link, RegisterLinkContract::Command::requestLink);
}

void RegisterIntroPresenter::follow() {
    using namespace RegisterLinkContract;
    const QVariantMap state = holderState(_link);
    const QString kind = state.value(kindKey).toString();
    // Emitted for every kind, before any early return, so that the loading binding is evaluated
    // again when a fetch starts as well as when it ends.
    emit changed();
    if (kind == Kind::ready) {
        LinkActions* links = LinkActions::installed();
        if (!links)
            qCWarning(lcRegisterIntroPresenter) << "❌ no link actions to open the bot link with";
        else
            links->openRegistrationBot(state.value(Key::link).toString());
    } else if (kind == Kind::failure) {
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showFailure(state.value(Key::message).toString());
        }
    } else {
        // Kinds other than ready and failure need no reset; leaving here also keeps the state that
        // follows a reset from asking for another.
        return;
    }
    QMetaObject::invokeMethod(_link, Command::reset);
}
