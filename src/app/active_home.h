#pragma once

#include <QObject>
#include <QPointer>

class HomePresenter;

// The home screen's presenter while a home screen exists, so that places outside the window (the
// tray menu, connecting at start) act with the home button's own rules; and whether the device
// has a network, which the home screen shows while connected.
class ActiveHome : public QObject {
    Q_OBJECT
public:
    static ActiveHome& instance();

    HomePresenter* presenter() const;
    void attach(HomePresenter* presenter);
    void detach(HomePresenter* presenter);

    bool networkOnline() const { return _networkOnline; }
    void setNetworkOnline(bool online);

signals:
    void presenterChanged();
    void networkOnlineChanged();

private:
    ActiveHome() = default;
    QPointer<HomePresenter> _presenter;
    bool _networkOnline = true;
};
