#pragma once

#include <QString>

// The tunnel's stage as the client sees it. `noResponse` is never reported by the plug-in: the
// tunnel service makes it when the server stays silent through the handshake wait. `blocked` is
// no tunnel while the kill switch of a full tunnel still holds every packet, until the user's
// disconnect lifts it.
enum class VpnStage {
    preparing,
    connecting,
    authenticating,
    reconnect,
    connected,
    disconnecting,
    disconnected,
    noConnection,
    error,
    denied,
    noResponse,
    blocked,
    unknown,
};

// Maps a plug-in's raw stage name ("connected", "VpnStage.waitingConnection", ...) to a stage;
// names it does not know give `unknown`, the empty text gives `disconnected`.
VpnStage vpnStageFromString(const QString& text);

// The stage's own name ("noConnection"), for log lines and projections.
QString vpnStageName(VpnStage stage);
