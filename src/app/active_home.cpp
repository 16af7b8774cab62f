/*
 * Keeps one presenter and one network flag for the whole process and signals only real changes.
 */
#include "app/active_home.h"

#include "app/home_presenter.h"

ActiveHome& ActiveHome::instance() {
    static ActiveHome home;
    return home;
}

HomePresenter* ActiveHome::presenter() const {
    return _presenter;
}

void ActiveHome::attach(HomePresenter* presenter) {
    if (_presenter == presenter)
        return;
    _presenter = presenter;
    emit presenterChanged();
}

// Only the current presenter can be detached: if B attaches before A detaches, A's late call
// leaves B in place.
void ActiveHome::detach(HomePresenter* presenter) {
    if (_presenter != presenter)
        return;
    _presenter = nullptr;
    emit presenterChanged();
}

void ActiveHome::setNetworkOnline(bool online) {
    if (_networkOnline == online)
        return;
    _networkOnline = online;
    emit networkOnlineChanged();
}
