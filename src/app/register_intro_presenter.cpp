/*
 * Passes link requests to a cubit and acts on each outcome it reports: a ready link is opened, a
 * failure becomes a notice, and the cubit is then reset.
 */
#include "app/register_intro_presenter.h"

#include "app/link_actions.h"
#include "app/notice_center.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegisterIntroPresenter, "RegisterIntroPresenter")

RegisterIntroPresenter::RegisterIntroPresenter(QObject* parent) : QObject(parent) {
    setLink(_own.get());
}

void RegisterIntroPresenter::setLink(RegisterLinkCubit* link) {
    // Drops the old holder's signals, so that only the current one drives `follow`.
    if (_link)
        disconnect(_link, nullptr, this, nullptr);
    _link = link;
    if (link)
        connect(link, &RegisterLinkCubit::stateChanged, this, &RegisterIntroPresenter::follow);
    emit changed();
}

bool RegisterIntroPresenter::loading() const {
    return _link && std::holds_alternative<RegisterLinkLoading>(_link->state());
}

void RegisterIntroPresenter::requestLink() {
    if (!_link || loading())
        return;
    _link->requestLink();
}

void RegisterIntroPresenter::follow() {
    emit changed();
    if (const auto* ready = std::get_if<RegisterLinkReady>(&_link->state())) {
        LinkActions* links = LinkActions::installed();
        if (!links)
            qCWarning(lcRegisterIntroPresenter) << "❌ no link actions to open the bot link with";
        else
            links->openRegistrationBot(ready->link);
    } else if (const auto* failure = std::get_if<RegisterLinkFailure>(&_link->state())) {
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showFailure(failure->message);
        }
    } else {
        // States other than ready and failure stop here; resetting on them would cancel a running
        // load's state.
        return;
    }
    // Comes last because `ready` and `failure` point into the state that this call replaces.
    _link->reset();
}
