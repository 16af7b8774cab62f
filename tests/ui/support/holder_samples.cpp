/*
 * Builds VpnState values by hand and runs them through vpnStateProjection, so a sample map has the
 * keys the real projection writes. A type string selects the builder, and a kind string then
 * selects the first map of that kind, which makes the order of the sample list significant.
 */
#include "holder_samples.h"

#include "bloc/state_holder.h"
#include "bloc/vpn/vpn_contract.h"
#include "bloc/vpn/vpn_state.h"

#include <QHash>

namespace HolderSamples {

namespace {

ServerInfo sampleServer(const QString& code, bool isFree) {
    ServerInfo server;
    server.code = code;
    server.name = QStringLiteral("Frankfurt 1");
    server.location = QStringLiteral("ألمانيا - فرانكفورت");
    server.countryCode = QStringLiteral("DE");
    server.isFree = isFree;
    server.supportsWireguard = true;
    return server;
}

template <typename State, typename Project>
QList<QVariantMap> projected(const QList<State>& states, Project project) {
    QList<QVariantMap> result;
    for (const State& state : states)
        result << project(state);
    return result;
}

QList<QVariantMap> vpn() {
    const ServerInfo server = sampleServer(QStringLiteral("de-1"), true);
    // The default-constructed states come first because projectionOf() takes the first match: for
    // the connecting kind it returns the one without a server, not the later one carrying de-1. A
    // filled variant placed earlier would become the base that scripted states are completed from.
    return projected<VpnState>({VpnInitial{}, VpnLoading{}, VpnDisconnected{}, VpnConnecting{},
                                VpnConnected{}, VpnDisconnecting{}, VpnError{}, VpnBlocked{},
                                VpnConnecting{server, VpnStage::connecting, true},
                                VpnConnected{server, {}, true}},
                               &vpnStateProjection);
}

} // namespace

const QList<const HolderContract*>& contracts() {
    static const QList<const HolderContract*> all{&VpnContract::table()};
    return all;
}

const HolderContract* contractOf(const QString& type) {
    for (const HolderContract* contract : contracts())
        if (contract->type == type)
            return contract;
    return nullptr;
}

QList<QVariantMap> projections(const QString& type) {
    static const QHash<QString, QList<QVariantMap> (*)()> byType{{VpnContract::type, &vpn}};
    // A type outside the table gives a null function pointer, which the next line turns into an
    // empty list.
    const auto make = byType.value(type);
    return make ? make() : QList<QVariantMap>{};
}

QVariantMap projectionOf(const QString& type, const QString& kind) {
    for (const QVariantMap& projection : projections(type))
        if (kindOf(projection) == kind)
            return projection;
    return {};
}

} // namespace HolderSamples
