/*
 * Supplies the socket path, fixed at build time by a macro.
 */
#include "tunnel_wire.h"

namespace TunnelWire {

QString defaultSocketPath() {
    return QStringLiteral(ZELMORA_TUNNEL_SOCKET);
}

} // namespace TunnelWire
