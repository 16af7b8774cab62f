/*
 * Turns the connection state and the server catalogue into what the home screen shows, and its
 * taps into events for the connection holder. Connection states arrive through readVpn(), which
 * keeps a copy in _vpnState that the getters read; catalogue states are read from the holder on
 * each call. Both paths, and a change of network, end in changed(), on which the view reads the
 * properties again. A tap changes nothing here directly: its effect comes back as a holder's next
 * state.
 */
#include "app/home_presenter.h"

#include "app/active_home.h"
#include "app/holder_provider.h"
#include "app/notice_center.h"
#include "app/status_colors.h"
#include "desktop/desktop_texts.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHomePresenter, "HomePresenter")

QString HomePresenter::chooseServerFirstText() {
    return tr("اختر سيرفراً أولاً");
}

QString HomePresenter::blockedText() {
    return tr("الإنترنت محجوب حتى تقطع الاتصال");
}

QString HomePresenter::withoutDnsText() {
    return tr("السيرفر بلا DNS فلن تُفتح المواقع، حدّد خوادم DNS من الإعدادات");
}

HomePresenter::HomePresenter(QObject* parent) : QObject(parent) {
    // The screen's own catalogue holder is the default; setServers() can replace it later. Without
    // an installed provider _vpn stays null, and a connect tap then ends in the notice.
    setServers(_ownServers.get());
    if (HolderProvider* holders = HolderProvider::installed())
        setVpn(holders->vpn());
    ActiveHome::instance().attach(this);
    // The network is no part of _vpnState, yet shownStatus() depends on it, so its changes have to
    // announce new values too.
    connect(&ActiveHome::instance(), &ActiveHome::networkOnlineChanged, this,
            &HomePresenter::changed);
}

HomePresenter::~HomePresenter() {
    ActiveHome::instance().detach(this);
}

// The missing network overrides the connected state alone. While connecting, for example, an
// offline machine still shows the connecting stage from statusOf().
HomePresenter::Status HomePresenter::shownStatus() const {
    if (connected() && !ActiveHome::instance().networkOnline())
        return {DesktopTexts::networkUnavailable(), StatusColors::error};
    return statusOf(_vpnState);
}

bool HomePresenter::busy() const {
    return vpnIsBusy(_vpnState);
}

bool HomePresenter::connected() const {
    return std::holds_alternative<VpnConnected>(_vpnState);
}

// The connected colour is left only when neither the lost-service branch nor the offline one was
// taken, so a single colour comparison rules out both.
QString HomePresenter::dnsNotice() const {
    // Only while the connection is what the status says; a lost service or network says more.
    if (!connected() || shownStatus().color != StatusColors::connected)
        return QString();
    return std::get<VpnConnected>(_vpnState).withoutDns ? withoutDnsText() : QString();
}

bool HomePresenter::blocked() const {
    return std::holds_alternative<VpnBlocked>(_vpnState);
}

QString HomePresenter::duration() const {
    const auto* connected = std::get_if<VpnConnected>(&_vpnState);
    return connected ? connected->stats.formattedDuration() : QString();
}

QString HomePresenter::download() const {
    const auto* connected = std::get_if<VpnConnected>(&_vpnState);
    return connected ? connected->stats.formattedDownload() : QString();
}

QString HomePresenter::upload() const {
    const auto* connected = std::get_if<VpnConnected>(&_vpnState);
    return connected ? connected->stats.formattedUpload() : QString();
}

// The order of the checks decides the result. The lost-service check must stay above the connected
// one, or a connected state whose service is gone would still read as connected. Error, blocked
// and disconnecting come before it and so keep their own labels.
HomePresenter::Status HomePresenter::statusOf(const VpnState& vpnState) {
    if (const auto* error = std::get_if<VpnError>(&vpnState))
        return {error->message, StatusColors::error};
    if (std::holds_alternative<VpnBlocked>(vpnState))
        return {blockedText(), StatusColors::error};
    if (std::holds_alternative<VpnDisconnecting>(vpnState))
        return {tr("جاري القطع..."), StatusColors::busy};
    // The tunnel service has been gone a while: whatever the tunnel was doing, the user cannot
    // rely on "connected" now, and traffic stays blocked until the service is back.
    if (vpnServiceLost(vpnState))
        return {TunnelErrorMessages::serviceNotResponding(), StatusColors::error};
    if (std::holds_alternative<VpnConnected>(vpnState))
        return {DesktopTexts::connected(), StatusColors::connected};
    if (const auto* connecting = std::get_if<VpnConnecting>(&vpnState)) {
        switch (connecting->stage) {
        case VpnStage::connecting:
            return {tr("جاري الاتصال..."), StatusColors::busy};
        case VpnStage::authenticating:
            return {tr("جاري التحقق..."), StatusColors::busy};
        case VpnStage::preparing:
            return {tr("جاري تجهيز الإعدادات..."), StatusColors::busy};
        case VpnStage::reconnect:
            return {DesktopTexts::reconnecting(), StatusColors::busy};
        default:
            return {tr("جاري..."), StatusColors::busy};
        }
    }
    if (std::holds_alternative<VpnLoading>(vpnState))
        return {tr("جاري التهيئة..."), StatusColors::idle};
    return {tr("غير متصل"), StatusColors::notConnected};
}

// A loaded catalogue with a server gives OpenList at opacity 1.0 when vpnCanChangeServer() allows
// it, and NoAction at 0.6 when it does not. Without a selected server the action stays at its
// default NoAction, so the row is dimmed to 0.6 in any connection state. The failure and loading
// forms keep opacity 1.0, and a retry is offered whatever the connection is doing.
HomePresenter::Selector HomePresenter::selectorOf(const ServersState& servers,
                                                  const VpnState& vpnState) {
    const bool canChange = vpnCanChangeServer(vpnState);
    if (const auto* catalogue = std::get_if<ServersLoaded>(&servers)) {
        Selector loaded{.mark = FlagMark};
        if (const std::optional<ServerInfo>& selected = catalogue->selected) {
            loaded.flag = selected->flag();
            loaded.title = selected->location;
            loaded.subtitle = selected->name;
            loaded.action = canChange ? OpenList : NoAction;
        } else {
            loaded.flag = QStringLiteral("🌐");
            loaded.title = tr("لا توجد سيرفرات متاحة");
            loaded.subtitle = tr("تواصل مع الدعم");
        }
        loaded.opacity = loaded.action == NoAction ? 0.6 : 1.0;
        return loaded;
    }
    if (const auto* failure = std::get_if<ServersFailure>(&servers))
        return {.mark = RetryMark,
                .title = tr("تعذّر تحميل السيرفرات"),
                .subtitle = failure->message,
                .action = RetryLoad};
    return {.mark = SpinnerMark, .title = tr("جاري تحميل السيرفرات...")};
}

QString HomePresenter::selectorName() const {
    const Selector shown = selector();
    // The loading form has no subtitle, so its title is read alone, without a trailing comma.
    return shown.subtitle.isEmpty() ? shown.title : tr("%1، %2").arg(shown.title, shown.subtitle);
}

void HomePresenter::setVpn(VpnBloc* vpn) {
    if (vpn == _vpn)
        return;
    // Without this the replaced holder would go on calling readVpn() with each state it publishes.
    // A holder already destroyed leaves the QPointer null, and Qt has dropped its connections by
    // then.
    if (_vpn)
        disconnect(_vpn, nullptr, this, nullptr);
    _vpn = vpn;
    if (vpn)
        connect(vpn, &VpnBloc::stateChanged, this, &HomePresenter::readVpn);
    emit inputsChanged();
    // Reads the state at once, since the new holder may not publish again for a while. If it is
    // already in VpnError, the notice appears now.
    readVpn();
}

// Setting the same holder again is harmless: its connection is dropped first and made anew, so
// changed() does not fire twice for one state.
void HomePresenter::setServers(ServersCubit* servers) {
    if (_servers)
        disconnect(_servers, nullptr, this, nullptr);
    _servers = servers;
    if (servers)
        connect(servers, &ServersCubit::stateChanged, this, &HomePresenter::changed);
    emit changed();
}

HomePresenter::Selector HomePresenter::selector() const {
    return selectorOf(_servers ? _servers->state() : ServersState(ServersInitial{}), _vpnState);
}

// The pointer leads into the catalogue holder's current state. Use it right away and do not keep
// it past that holder's next state; null covers a missing holder, a catalogue not loaded and one
// without a selection.
const ServerInfo* HomePresenter::selected() const {
    const auto* loaded = _servers ? std::get_if<ServersLoaded>(&_servers->state()) : nullptr;
    return loaded && loaded->selected ? &*loaded->selected : nullptr;
}

void HomePresenter::readVpn() {
    // The copy is taken before the notice and before changed(), so whoever reacts to either
    // already reads the new state from the getters.
    _vpnState = _vpn ? _vpn->state() : VpnState(VpnInitial{});
    if (const auto* error = std::get_if<VpnError>(&_vpnState)) {
        // Every failure replaces whatever notice is on screen, at once.
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showFailure(error->message);
        }
    }
    emit changed();
}

QColor HomePresenter::buttonColor() const {
    if (connected())
        return QColor::fromRgba(StatusColors::connected);
    if (blocked())
        return QColor::fromRgba(StatusColors::error);
    return QColor::fromRgba(busy() ? StatusColors::busy : StatusColors::idle);
}

// Follows the same order as buttonColor() and differs in the resting colour alone, idleGlow in
// place of idle.
QColor HomePresenter::glowColor() const {
    if (connected())
        return QColor::fromRgba(StatusColors::connected);
    if (blocked())
        return QColor::fromRgba(StatusColors::error);
    return QColor::fromRgba(busy() ? StatusColors::busy : StatusColors::idleGlow);
}

QString HomePresenter::buttonName() const {
    // While busy a tap does nothing, so the button is named by the current stage rather than by an
    // action.
    if (busy())
        return statusLabel();
    return connected() || blocked() ? DesktopTexts::disconnect() : tr("اتصال");
}

void HomePresenter::pressConnectButton() {
    // Must come first: a second tap during connecting or disconnecting would otherwise queue
    // another request.
    if (busy())
        return;
    // A block is lifted by the user's disconnect, never by a new connect.
    if (connected() || blocked()) {
        if (_vpn)
            _vpn->add(VpnDisconnectRequested{});
        return;
    }
    connectToSelected();
}

void HomePresenter::connectToSelected() {
    const ServerInfo* server = selected();
    // Also reached while the catalogue is loading or has failed, since selected() is null then as
    // well.
    if (!server || !_vpn) {
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showInfo(chooseServerFirstText());
        }
        return;
    }
    qCInfo(lcHomePresenter).noquote() << "▶️ connect requested to" << server->code;
    _vpn->add(VpnConnectRequested{*server});
}

void HomePresenter::retryServers() {
    // Runs on its own; the outcome arrives as the holder's next states.
    if (_servers)
        _servers->load();
}
