/*
 * Builds the maps that tests publish into scripted holders. A catalogue goes through
 * serversLoaded, which projects each server and derives its lock and selection flags from the
 * server, the chosen code and the premium flag. The functions share no state, so equal arguments
 * give equal maps.
 */
#include "screen_states.h"

namespace ScreenStates {

namespace {

QVariantMap projected(const Server& server, bool premium, bool selected) {
    // The nested map repeats the server under keys such as is_free_server, beside the outer map's
    // isFree; a field added to one does not reach the other.
    const QVariantMap json{{QStringLiteral("code"), server.code},
                           {QStringLiteral("name"), server.name},
                           {QStringLiteral("location"), server.location},
                           {QStringLiteral("country_code"), QString()},
                           {QStringLiteral("description"), server.description},
                           {QStringLiteral("is_free_server"), server.isFree},
                           {QStringLiteral("supports_openvpn"), false},
                           {QStringLiteral("supports_wireguard"), true}};
    // Without premium, nl-1 is locked and de-1, being free, is not; with premium neither is.
    return {{QStringLiteral("code"), server.code},
            {QStringLiteral("name"), server.name},
            {QStringLiteral("location"), server.location},
            {QStringLiteral("flag"), server.flag},
            {QStringLiteral("description"), server.description},
            {QStringLiteral("isFree"), server.isFree},
            {QStringLiteral("isLocked"), !server.isFree && !premium},
            {QStringLiteral("isSelected"), selected},
            {QStringLiteral("json"), json}};
}

} // namespace

QVariantMap serversLoaded(const QList<Server>& servers, const QString& selected, bool premium) {
    QVariantList list;
    // Stays invalid until a code matches, and hasSelection is read from that: for the sample
    // catalogue "de-1" gives true, an empty or unknown code false. If two servers share the code,
    // the later one ends up here.
    QVariant chosen;
    for (const Server& server : servers) {
        const bool isSelected = server.code == selected;
        list << projected(server, premium, isSelected);
        if (isSelected)
            chosen = list.last();
    }
    return {{QStringLiteral("kind"), QStringLiteral("ServersLoaded")},
            {QStringLiteral("servers"), list},
            {QStringLiteral("hasSelection"), chosen.isValid()},
            {QStringLiteral("selected"), chosen},
            {QStringLiteral("isPremium"), premium}};
}

// Frankfurt and Istanbul each come as a free and a paid server, and two entries have an empty
// description.
QList<Server> sampleCatalogue() {
    return {
        {"de-1", "Frankfurt 1", "ألمانيا - فرانكفورت", "🇩🇪", true, "سيرفر مجاني سريع"},
        {"nl-1", "Amsterdam Pro", "هولندا - أمستردام", "🇳🇱", false, "سرعات عالية للبث"},
        {"de-2", "Frankfurt Pro", "ألمانيا - فرانكفورت", "🇩🇪", false, ""},
        {"tr-1", "Istanbul 1", "تركيا - إسطنبول", "🇹🇷", true, ""},
        {"tr-2", "Istanbul Pro", "تركيا - إسطنبول", "🇹🇷", false, "أقل تأخير للألعاب"},
    };
}

QVariantMap vpnConnected(const QString& duration, const QString& download, const QString& upload) {
    return {{QStringLiteral("kind"), QStringLiteral("VpnConnected")},
            {QStringLiteral("stage"), QString()},
            {QStringLiteral("message"), QString()},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("download"), download},
            {QStringLiteral("upload"), upload},
            {QStringLiteral("connected"), true},
            {QStringLiteral("busy"), false},
            {QStringLiteral("canChangeServer"), false}};
}

} // namespace ScreenStates
