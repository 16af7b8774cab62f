/*
 * Turns a failure kind into the short code that errorAnswer sends along with the message; Internal
 * and any value without a case of its own end at the final return, so the code is never empty.
 */
#include "tunnel_error.h"

QString failureCode(TunnelFailure failure) {
    switch (failure) {
    case TunnelFailure::BadRequest:
        return QStringLiteral("bad-request");
    case TunnelFailure::ConfigRefused:
        return QStringLiteral("config-refused");
    case TunnelFailure::Engine:
        return QStringLiteral("engine");
    case TunnelFailure::Dns:
        return QStringLiteral("dns");
    case TunnelFailure::AccessDenied:
        return QStringLiteral("access-denied");
    case TunnelFailure::NotOwner:
        return QStringLiteral("not-owner");
    case TunnelFailure::Internal:
        break;
    }
    return QStringLiteral("internal");
}
