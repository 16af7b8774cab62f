#pragma once

#include "app/screen_holder.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "bloc/vpn/vpn_state.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the home screen shows and does, from the connection state and the server catalogue:
// the status label and colours, the connect button's behaviour, the server selector's form and
// the statistics. The view only binds; a VpnError becomes a red notice here, so a failure
// followed at once by its resting state is never missed.
class HomePresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    // No tunnel, every packet held until the user disconnects: the button disconnects.
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY changed)
    Q_PROPERTY(int pulsePeriod READ pulsePeriod NOTIFY changed)
    Q_PROPERTY(QString buttonName READ buttonName NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    // A short line under the status when the connection cannot look names up (the tunnel takes
    // all traffic and has no DNS server); empty otherwise.
    Q_PROPERTY(QString dnsNotice READ dnsNotice NOTIFY changed)

    Q_PROPERTY(bool showStats READ showStats NOTIFY changed)
    Q_PROPERTY(QString duration READ duration NOTIFY changed)
    Q_PROPERTY(QString download READ download NOTIFY changed)
    Q_PROPERTY(QString upload READ upload NOTIFY changed)

    Q_PROPERTY(SelectorMark selectorMark READ selectorMark NOTIFY changed)
    Q_PROPERTY(QString selectorFlag READ selectorFlag NOTIFY changed)
    Q_PROPERTY(QString selectorTitle READ selectorTitle NOTIFY changed)
    Q_PROPERTY(QString selectorSubtitle READ selectorSubtitle NOTIFY changed)
    // What assistive technology reads for the selector.
    Q_PROPERTY(QString selectorName READ selectorName NOTIFY changed)
    Q_PROPERTY(SelectorAction selectorAction READ selectorAction NOTIFY changed)
    Q_PROPERTY(qreal selectorOpacity READ selectorOpacity NOTIFY changed)
public:
    // The selector's leading mark: the chosen server's flag, a retry sign or a spinner.
    enum SelectorMark { FlagMark, RetryMark, SpinnerMark };
    Q_ENUM(SelectorMark)
    // What a tap on the selector does: nothing, open the server list, load the catalogue again.
    enum SelectorAction { NoAction, OpenList, RetryLoad };
    Q_ENUM(SelectorAction)

    static constexpr int busyPulseMs = 1400;
    static constexpr int restingPulseMs = 3000;
    static QString chooseServerFirstText();
    static QString blockedText();
    static QString withoutDnsText();

    struct Status {
        QString label;
        QRgb color;
        bool operator==(const Status&) const = default;
    };
    struct Selector {
        SelectorMark mark = SpinnerMark;
        QString flag{};
        QString title{};
        QString subtitle{};
        SelectorAction action = NoAction;
        qreal opacity = 1.0;
        bool operator==(const Selector&) const = default;
    };

    explicit HomePresenter(QObject* parent = nullptr);
    ~HomePresenter() override;

    static Status statusOf(const VpnState& vpnState);
    static Selector selectorOf(const ServersState& servers, const VpnState& vpnState);

    // The connection holder (the shared one unless set here).
    VpnBloc* vpn() const { return _vpn; }
    void setVpn(VpnBloc* vpn);
    // The catalogue the screen loads on arrival (its own unless set here).
    ServersCubit* servers() const { return _servers; }
    void setServers(ServersCubit* servers);

    // The connection's state as last read (VpnInitial without a holder).
    const VpnState& vpnState() const { return _vpnState; }
    // As the connection holder decides them.
    bool busy() const;
    bool connected() const;
    bool blocked() const;
    QColor buttonColor() const;
    QColor glowColor() const;
    int pulsePeriod() const { return busy() ? busyPulseMs : restingPulseMs; }
    QString buttonName() const;
    QString statusLabel() const { return shownStatus().label; }
    QColor statusColor() const { return QColor::fromRgba(shownStatus().color); }
    QString dnsNotice() const;

    bool showStats() const { return connected(); }
    QString duration() const;
    QString download() const;
    QString upload() const;

    SelectorMark selectorMark() const { return selector().mark; }
    QString selectorFlag() const { return selector().flag; }
    QString selectorTitle() const { return selector().title; }
    QString selectorSubtitle() const { return selector().subtitle; }
    SelectorAction selectorAction() const { return selector().action; }
    QString selectorName() const;
    qreal selectorOpacity() const { return selector().opacity; }

    // The connect button was tapped: nothing while busy, a disconnect while connected or
    // blocked, else a connect to the selected server (or the gold notice when there is none).
    Q_INVOKABLE void pressConnectButton();
    // The selector's retry action: reload the catalogue.
    Q_INVOKABLE void retryServers();

signals:
    void inputsChanged();
    void changed();

private:
    Selector selector() const;
    // The selected server while the catalogue is loaded with one.
    const ServerInfo* selected() const;
    // The status, except that a connection without a network says so.
    Status shownStatus() const;
    void readVpn();
    void connectToSelected();

    QPointer<VpnBloc> _vpn;
    ScreenHolder<ServersCubit> _ownServers;
    QPointer<ServersCubit> _servers;
    VpnState _vpnState;
};
