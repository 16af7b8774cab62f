/*
 * Converts between the stage texts of tunnel plug-ins and the client's enumeration. Reading is
 * tolerant: several spellings lead to one stage, and whatever the table lacks becomes unknown.
 * Writing gives one fixed name per stage. The two are not exact inverses, as "noResponse" is
 * written but has no entry for reading.
 */
#include "models/vpn_stage.h"

#include <QHash>

VpnStage vpnStageFromString(const QString& text) {
    // Keys must be lower case, since the text is lower-cased before the lookup; a key with a
    // capital would never match. The table is built once, on the first call.
    static const QHash<QString, VpnStage> stages{
        {QStringLiteral("connected"), VpnStage::connected},
        {QStringLiteral("connecting"), VpnStage::connecting},
        {QStringLiteral("disconnected"), VpnStage::disconnected},
        {QStringLiteral("disconnecting"), VpnStage::disconnecting},
        {QStringLiteral("no_connection"), VpnStage::noConnection},
        {QStringLiteral("noconnection"), VpnStage::noConnection},
        {QStringLiteral("waitingconnection"), VpnStage::connecting},
        {QStringLiteral("waiting_connection"), VpnStage::connecting},
        {QStringLiteral("authenticating"), VpnStage::authenticating},
        {QStringLiteral("reconnect"), VpnStage::reconnect},
        {QStringLiteral("denied"), VpnStage::denied},
        {QStringLiteral("prepared"), VpnStage::preparing},
        {QStringLiteral("preparing"), VpnStage::preparing},
        {QStringLiteral("preparing."), VpnStage::preparing},
        {QStringLiteral("exiting"), VpnStage::disconnecting},
        {QStringLiteral("error"), VpnStage::error},
        {QStringLiteral("blocked"), VpnStage::blocked},
        {QString(), VpnStage::disconnected},
    };
    QString name = text.trimmed().toLower();
    // Plug-ins that only offer the enumeration's full text form send "VpnStage.<name>".
    static const QString prefix = QStringLiteral("vpnstage.");
    // Runs after trimming and lower-casing, so " VpnStage.waitingConnection" becomes
    // "waitingconnection" and gives connecting. A bare "VpnStage." leaves the empty text and gives
    // disconnected.
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    return stages.value(name, VpnStage::unknown);
}

QString vpnStageName(VpnStage stage) {
    // Without a default label, compilers can warn when a new stage is not handled here. A value
    // outside the enumeration also ends at "unknown".
    switch (stage) {
    case VpnStage::preparing:
        return QStringLiteral("preparing");
    case VpnStage::connecting:
        return QStringLiteral("connecting");
    case VpnStage::authenticating:
        return QStringLiteral("authenticating");
    case VpnStage::reconnect:
        return QStringLiteral("reconnect");
    case VpnStage::connected:
        return QStringLiteral("connected");
    case VpnStage::disconnecting:
        return QStringLiteral("disconnecting");
    case VpnStage::disconnected:
        return QStringLiteral("disconnected");
    case VpnStage::noConnection:
        return QStringLiteral("noConnection");
    case VpnStage::error:
        return QStringLiteral("error");
    case VpnStage::denied:
        return QStringLiteral("denied");
    case VpnStage::noResponse:
        return QStringLiteral("noResponse");
    case VpnStage::blocked:
        return QStringLiteral("blocked");
    case VpnStage::unknown:
        break;
    }
    return QStringLiteral("unknown");
}
