/*
 * Turns short catalogue entries and plain numbers into the state structs the home and server list
 * screens are shown with. Fields that are not set here keep the defaults of the state types.
 */
#include "screen_states.h"

namespace ScreenStates {

namespace {

// The flag a server shows comes from its country code; the catalogue names it by its flag.
QString countryOf(const QString& flag) {
    QString code;
    // A flag is two regional indicator characters, each a surrogate pair in UTF-16, hence the walk
    // over UCS-4. For 🇩🇪 the points 0x1F1E9 and 0x1F1EA lie 3 and 4 above the base, giving "DE".
    // Other characters are skipped, so a text without indicators gives an empty code.
    for (const char32_t point : flag.toUcs4())
        if (point >= 0x1F1E6 && point <= 0x1F1FF)
            code += QChar(char16_t(u'A' + (point - 0x1F1E6)));
    return code;
}

} // namespace

ServersLoaded serversLoaded(const QList<Server>& servers, const QString& selected, bool premium) {
    ServersLoaded loaded;
    loaded.isPremium = premium;
    for (const Server& entry : servers) {
        ServerInfo server;
        server.code = entry.code;
        server.name = entry.name;
        server.location = entry.location;
        server.countryCode = countryOf(entry.flag);
        server.description = entry.description;
        server.isFree = entry.isFree;
        server.supportsWireguard = true;
        loaded.servers << server;
        // Copies the finished entry, so this must follow the field assignments. A code that
        // matches nothing leaves selected at its default.
        if (entry.code == selected)
            loaded.selected = server;
    }
    return loaded;
}

QList<Server> sampleCatalogue() {
    return {
        {"de-1", "Frankfurt 1", "ألمانيا - فرانكفورت", "🇩🇪", true, "سيرفر مجاني سريع"},
        {"nl-1", "Amsterdam Pro", "هولندا - أمستردام", "🇳🇱", false, "سرعات عالية للبث"},
        {"de-2", "Frankfurt Pro", "ألمانيا - فرانكفورت", "🇩🇪", false, ""},
        {"tr-1", "Istanbul 1", "تركيا - إسطنبول", "🇹🇷", true, ""},
        {"tr-2", "Istanbul Pro", "تركيا - إسطنبول", "🇹🇷", false, "أقل تأخير للألعاب"},
    };
}

VpnConnected vpnConnected(std::chrono::seconds duration, qint64 download, qint64 upload) {
    VpnConnected connected;
    connected.stats.totalDownload = download;
    connected.stats.totalUpload = upload;
    connected.stats.duration = duration;
    return connected;
}

VpnConnecting vpnConnecting(VpnStage stage) {
    VpnConnecting connecting;
    connecting.stage = stage;
    return connecting;
}

} // namespace ScreenStates
