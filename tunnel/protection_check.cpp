/*
 * Turns one check into a JSON object, with its result as a TunnelWire name.
 */
#include "protection_check.h"

#include "tunnel_wire.h"

namespace Field = TunnelWire::Field;

QLatin1StringView ProtectionCheck::resultName(Result result) {
    switch (result) {
    case Result::Ok:
        return TunnelWire::Result::ok;
    case Result::Notice:
        return TunnelWire::Result::notice;
    case Result::Failed:
        return TunnelWire::Result::failed;
    }
    return TunnelWire::Result::failed;
}

QJsonObject ProtectionCheck::toJson() const {
    // The facts go in first, so a fact with the same key cannot replace check, result or reason.
    QJsonObject object = facts;
    object.insert(Field::check, QString(name));
    object.insert(Field::result, QString(resultName(result)));
    object.insert(Field::reason, reason);
    return object;
}
