/*
 * Turns a failure kind into the fixed text that travels to the client as "code".
 */
#include "tunnel_failure.h"

QString failureCode(TunnelFailure failure) {
    using namespace TunnelWire;
    switch (failure) {
    case TunnelFailure::BadRequest:
        return Code::badRequest;
    case TunnelFailure::ConfigRefused:
        return Code::configRefused;
    case TunnelFailure::Engine:
        return Code::engine;
    case TunnelFailure::Dns:
        return Code::dns;
    case TunnelFailure::AccessDenied:
        return Code::accessDenied;
    case TunnelFailure::NotOwner:
        return Code::notOwner;
    // Leaves the switch, so Internal and a value outside the enum both end as "internal".
    case TunnelFailure::Internal:
        break;
    }
    return Code::internal;
}
