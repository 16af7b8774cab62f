/*
 * Reads wg-quick configuration text into a checked WgQuickConfig, and writes such a configuration
 * out again in the two forms TunnelSetup::setKeys() hands to an engine. parseWgQuickConfig()
 * passes the lines in order to one Reader, which remembers the current section and fills its
 * config; finish() then checks what can be known only after the last line. The first problem ends
 * the reading with an exception that becomes a message in the result, so a half-read configuration
 * is not handed out. The texts written for the engine carry the keys, and wiping them is left to
 * the caller.
 */
#include "wg_quick_config.h"

#include "key_mask.h"
#include "running_config.h"
#include "secret_wipe.h"

#include <algorithm>

using NetValues::IpPrefix;

namespace {

// Compared with QStringView::size(), so it counts UTF-16 units rather than bytes.
constexpr qsizetype maxConfigSize = 64 * 1024;
constexpr int maxPeers = 64;
// For all peers together, not for each one.
constexpr int maxPrefixes = 1024;
constexpr int maxAddresses = 16;
// Servers and search domains share this number.
constexpr int maxDnsEntries = 16;
constexpr int minMtu = 576;
constexpr int maxMtu = 9000;
// The kernel's own tables: default, main and local. A tunnel that wrote routes into one, or
// marked its packets so that they became rules for one, would rewrite the host's routing.
constexpr quint32 firstReservedTable = 253;
constexpr quint32 lastReservedTable = 255;

bool isReservedTable(quint64 table) {
    return table >= firstReservedTable && table <= lastReservedTable;
}

// Thrown by Reader::fail() and turned into a result by parseWgQuickConfig(), so callers of the
// parser do not have to catch it.
struct ParseError {
    QString message;
};

// Takes line() for each line in file order, then finish() once. Until finish() has returned,
// config may lack a key or a peer.
class Reader {
public:
    explicit Reader(WgQuickReadOptions readOptions) : _options(readOptions) {}

    WgQuickConfig config;

    // Numbers start at 1: fail() takes 0 to mean that no line is to be named.
    void line(int number, QStringView raw) {
        _lineNumber = number;
        QStringView text = raw;
        // A comment starts at the first "#" wherever it stands, so no value can contain one: "MTU
        // = 1400 # home" is read as "MTU = 1400".
        if (const qsizetype hash = text.indexOf(u'#'); hash >= 0)
            text = text.left(hash);
        text = text.trimmed();
        if (text.isEmpty())
            return;
        // Tested before the "=" is looked for, so a broken header such as "[Peer" is reported as
        // an unknown section.
        if (text.startsWith(u'[')) {
            section(text);
            return;
        }
        // The first "=" separates name and value. A Base64 key may end in "=" itself, and that one
        // stays in the value.
        const qsizetype equals = text.indexOf(u'=');
        // A line that is not "Word = value" is never quoted back: without its own "=", a key
        // line splits at the trailing "=" of the key and the "name" would be the key itself.
        if (equals <= 0 || !isKeyName(text.left(equals).trimmed()))
            fail(QStringLiteral("expected \"Key = Value\""));
        const QString key = text.left(equals).trimmed().toString();
        const QStringView value = text.mid(equals + 1).trimmed();
        if (_current == Section::None)
            fail(QStringLiteral("%1 appears before any [Interface] or [Peer] section").arg(key));
        if (_current == Section::Interface)
            interfaceKey(key, value);
        else
            peerKey(key, value);
    }

    // Runs after the last line. With the line number back at 0, its messages name no line, since
    // what is missing has none.
    void finish() {
        _lineNumber = 0;
        if (!_sawInterface)
            fail(QStringLiteral("the configuration has no [Interface] section"));
        if (config.privateKey.isEmpty())
            fail(QStringLiteral("the [Interface] section has no PrivateKey"));
        if (config.peers.isEmpty())
            fail(QStringLiteral("the configuration has no [Peer] section"));
        for (const WgPeerConfig& peer : std::as_const(config.peers))
            if (peer.publicKey.isEmpty())
                fail(QStringLiteral("a [Peer] section has no PublicKey"));
        // bringUp() stores lines made by the same function in the tunnel's record, so values that
        // are too long together are refused while reading. Several lines of Address or AllowedIPs
        // can each be short and still add up to too much. The message names the setting by the
        // text before its first space and leaves its values out.
        for (const QString& setting : RunningConfig::settingLines(config))
            if (setting.size() > maxSettingLineLength)
                fail(QStringLiteral("%1 is too long: its values take %2 characters together, the "
                                    "tunnel service keeps at most %3")
                         .arg(setting.section(u' ', 0, 0))
                         .arg(setting.size())
                         .arg(maxSettingLineLength));
    }

private:
    enum class Section { None, Interface, Peer };
    WgQuickReadOptions _options;
    Section _current = Section::None;
    bool _sawInterface = false;
    int _lineNumber = 0;
    // Runs on from peer to peer; section() does not reset it.
    int _prefixCount = 0;
    QStringList _seenKeys; // single-valued keys of the current section

    // The limit of 32 also matters for keys: a WireGuard key alone on a line leaves 43 characters
    // before its closing "=", so it is no name even if all of them are letters.
    static bool isKeyName(QStringView name) {
        if (name.isEmpty() || name.size() > 32)
            return false;
        for (QChar c : name)
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
                return false;
        return true;
    }

    // Does not return, so callers go on to use the checked value without an else branch, as
    // number() does with *parsed.
    [[noreturn]] void fail(const QString& message) const {
        throw ParseError{_lineNumber > 0
                             ? QStringLiteral("line %1: %2").arg(_lineNumber).arg(message)
                             : message};
    }

    // The whole header is compared in lower case: "[PEER]" is accepted, "[ Peer ]" is not.
    // Clearing the seen keys lets every peer have its own PublicKey. The interface's keys stay
    // unique in the whole text because a second [Interface] is refused.
    void section(QStringView text) {
        const QString name = text.toString().toLower();
        _seenKeys.clear();
        if (name == u"[interface]") {
            if (_sawInterface)
                fail(QStringLiteral("a second [Interface] section"));
            _sawInterface = true;
            _current = Section::Interface;
        } else if (name == u"[peer]") {
            // Checked before the peer is added: the 64th header passes, the 65th fails.
            if (config.peers.size() >= maxPeers)
                fail(QStringLiteral("more than %1 peers").arg(maxPeers));
            config.peers.append(WgPeerConfig{});
            _current = Section::Peer;
        } else {
            fail(QStringLiteral("unknown section %1").arg(text.left(40).toString()));
        }
    }

    // Ignores case, so "MTU" and "mtu" are the same key. Address, DNS and AllowedIPs do not call
    // it: their lines add up.
    void once(const QString& key) {
        if (_seenKeys.contains(key.toLower()))
            fail(QStringLiteral("%1 is given twice in one section").arg(key));
        _seenKeys.append(key.toLower());
    }

    static QList<QStringView> items(QStringView value) {
        QList<QStringView> result;
        for (QStringView item : value.split(u','))
            if (!(item = item.trimmed()).isEmpty())
                result.append(item);
        return result;
    }

    // The message names the setting but does not quote the value, which may be a real key with a
    // typing error.
    QString key(QStringView value, const QString& name) {
        if (!NetValues::isWireGuardKey(value))
            fail(QStringLiteral("%1 is not a WireGuard key (44 characters of Base64)").arg(name));
        return value.toString();
    }

    // min and max must not be negative, as they are converted to quint64. The result fits an int
    // because max is one.
    int number(QStringView value, const QString& name, int min, int max) {
        const auto parsed = NetValues::parseNumber(value, quint64(min), quint64(max));
        if (!parsed)
            fail(QStringLiteral("%1 must be a whole number from %2 to %3")
                     .arg(name)
                     .arg(min)
                     .arg(max));
        return int(*parsed);
    }

    // Names are compared in lower case but quoted as the user wrote them. A key that is not listed
    // here is an error, so a misspelt setting is reported instead of being ignored.
    void interfaceKey(const QString& name, QStringView value) {
        const QString k = name.toLower();
        if (k == u"preup" || k == u"postup" || k == u"predown" || k == u"postdown")
            fail(QStringLiteral("%1 is refused: the tunnel service never runs commands from a "
                                "configuration")
                     .arg(name));
        if (k == u"saveconfig")
            fail(QStringLiteral("SaveConfig is refused: the tunnel service never writes a "
                                "configuration to disk"));
        if (k == u"privatekey") {
            once(name);
            config.privateKey = key(value, name);
        } else if (k == u"listenport") {
            once(name);
            config.listenPort = number(value, name, 0, 65535);
        } else if (k == u"fwmark") {
            once(name);
            // Leaves fwMark unset, as if the line were missing. It stands before the check of
            // routingKeys, so users without that right may write it too.
            if (value.compare(u"off", Qt::CaseInsensitive) == 0)
                return;
            if (!_options.routingKeys)
                fail(QStringLiteral("FwMark is accepted from root only"));
            const auto mark = NetValues::parseNumber(value, 1, 0xffffffffu, true);
            if (!mark)
                fail(QStringLiteral("FwMark must be \"off\" or a number from 1 to 4294967295"));
            // The mark also names the routing table of the tunnel's rules.
            if (isReservedTable(*mark))
                fail(QStringLiteral("FwMark %1 would route through one of the kernel's own tables "
                                    "(253-255)")
                         .arg(*mark));
            // Loses nothing: the number was limited to 0xffffffff above.
            config.fwMark = quint32(*mark);
        } else if (k == u"address") {
            for (QStringView item : items(value)) {
                const auto prefix = NetValues::parsePrefix(item, true);
                if (!prefix)
                    fail(QStringLiteral("Address \"%1\" is not an IP address with an optional "
                                        "prefix length")
                             .arg(item.toString()));
                if (!_options.anyAddress && !NetValues::isPrivatePrefix(*prefix))
                    fail(QStringLiteral("Address \"%1\" is accepted from root only: other users' "
                                        "tunnels take addresses of 10.0.0.0/8, 172.16.0.0/12, "
                                        "192.168.0.0/16, 100.64.0.0/10 or fc00::/7")
                             .arg(item.toString()));
                // Counts the addresses of all Address lines so far, not those of this line.
                if (config.addresses.size() >= maxAddresses)
                    fail(QStringLiteral("more than %1 addresses").arg(maxAddresses));
                config.addresses.append(*prefix);
            }
        } else if (k == u"dns") {
            for (QStringView item : items(value)) {
                // Ten servers and six search domains fill the limit of 16; the next entry of
                // either sort is refused.
                if (config.dnsServers.size() + config.dnsSearch.size() >= maxDnsEntries)
                    fail(QStringLiteral("more than %1 DNS entries").arg(maxDnsEntries));
                // Tried as an address first; what is not one may still be a search domain.
                if (const auto server = NetValues::parseAddress(item))
                    config.dnsServers.append(*server);
                else if (NetValues::isDomainName(item))
                    config.dnsSearch.append(item.toString().toLower());
                else
                    fail(QStringLiteral("DNS \"%1\" is neither an IP address nor a domain name")
                             .arg(item.toString()));
            }
        } else if (k == u"mtu") {
            once(name);
            // Left unset when the line is missing; addAddressesAndRoutes() then uses its own
            // default of 1420.
            config.mtu = number(value, name, minMtu, maxMtu);
        } else if (k == u"table") {
            once(name);
            tableValue(value);
        } else {
            fail(QStringLiteral("unknown key %1 in [Interface]").arg(name));
        }
    }

    // "auto" comes before the check of routingKeys because it leaves the choice of table to the
    // service. The other values decide about the host's routing and need that right.
    void tableValue(QStringView value) {
        if (value.compare(u"auto", Qt::CaseInsensitive) == 0) {
            config.tableMode = WgQuickConfig::TableMode::Auto;
            return;
        }
        if (!_options.routingKeys)
            fail(QStringLiteral("Table is accepted from root only"));
        if (value.compare(u"off", Qt::CaseInsensitive) == 0) {
            config.tableMode = WgQuickConfig::TableMode::Off;
        } else if (value.compare(u"main", Qt::CaseInsensitive) == 0) {
            fail(QStringLiteral("Table main is refused: the tunnel never writes into the kernel's "
                                "own tables (253-255)"));
        } else if (const auto table = NetValues::parseNumber(value, 1, 0xffffffffu)) {
            if (isReservedTable(*table))
                fail(QStringLiteral("Table %1 is refused: the tunnel never writes into the "
                                    "kernel's own tables (253-255)")
                         .arg(*table));
            // Set together with the number: planRouting() reads config.table in Fixed mode only.
            config.tableMode = WgQuickConfig::TableMode::Fixed;
            config.table = quint32(*table);
        } else {
            fail(QStringLiteral("Table must be \"off\", \"auto\" or a table number"));
        }
    }

    void peerKey(const QString& name, QStringView value) {
        // There is a last peer here: section() appends one before it makes Peer the current
        // section.
        WgPeerConfig& peer = config.peers.last();
        const QString k = name.toLower();
        if (k == u"publickey") {
            once(name);
            peer.publicKey = key(value, name);
        } else if (k == u"presharedkey") {
            once(name);
            peer.presharedKey = key(value, name);
        } else if (k == u"endpoint") {
            once(name);
            // The host may still be a name at this point; TunnelSetup::withResolvedEndpoints()
            // later puts the address in its place.
            peer.endpoint = NetValues::parseEndpoint(value);
            if (!peer.endpoint)
                fail(QStringLiteral("Endpoint \"%1\" is not host:port or [IPv6]:port")
                         .arg(value.toString()));
        } else if (k == u"allowedips") {
            for (QStringView item : items(value)) {
                const auto prefix = NetValues::parsePrefix(item, true);
                if (!prefix)
                    fail(QStringLiteral("AllowedIPs \"%1\" is not an IP address with an "
                                        "optional prefix length")
                             .arg(item.toString()));
                // Counted first, then compared: entry 1024 passes, entry 1025 fails. Repeated
                // prefixes count each time.
                if (++_prefixCount > maxPrefixes)
                    fail(QStringLiteral("more than %1 AllowedIPs entries").arg(maxPrefixes));
                peer.allowedIps.append(prefix->network());
            }
        } else if (k == u"persistentkeepalive") {
            once(name);
            // Leaves the interval unset, and the texts for the engine then have no line for it. A
            // plain 0 is stored and written out.
            if (value.compare(u"off", Qt::CaseInsensitive) == 0)
                return;
            peer.persistentKeepalive = number(value, name, 0, 65535);
        } else {
            fail(QStringLiteral("unknown key %1 in [Peer]").arg(name));
        }
    }
};

} // namespace

// Wipes the private key and the preshared keys. Looping over a shared list of peers would detach
// it first and wipe a fresh copy while the shared one kept its keys, hence the test.
WgQuickConfig::~WgQuickConfig() {
    SecretWipe::wipe(privateKey);
    // A list still shared with another copy is wiped by the last one.
    if (peers.isDetached())
        for (WgPeerConfig& peer : peers)
            SecretWipe::wipe(peer.presharedKey);
}

// The input of "wg setconf", with keys in Base64 as they were read. The result contains the
// private key, so the caller has to wipe it; setKeys() does so through WipedBytes.
QByteArray WgQuickConfig::setconfText(std::optional<quint32> mark) const {
    QString out = QStringLiteral("[Interface]\nPrivateKey = ") + privateKey + u'\n';
    if (listenPort)
        out += QStringLiteral("ListenPort = %1\n").arg(*listenPort);
    // A mark passed in wins over the configuration's own: with FwMark 100 and a mark of 200, the
    // text says 200. With neither, the line is left out.
    if (const auto m = mark ? mark : fwMark)
        out += QStringLiteral("FwMark = %1\n").arg(*m);
    for (const WgPeerConfig& peer : peers) {
        out += QStringLiteral("\n[Peer]\nPublicKey = ") + peer.publicKey + u'\n';
        if (!peer.presharedKey.isEmpty())
            out += QStringLiteral("PresharedKey = ") + peer.presharedKey + u'\n';
        if (peer.endpoint)
            out += QStringLiteral("Endpoint = ") + peer.endpoint->toString() + u'\n';
        if (!peer.allowedIps.isEmpty()) {
            QStringList texts;
            for (const IpPrefix& prefix : peer.allowedIps)
                texts.append(prefix.toString());
            out += QStringLiteral("AllowedIPs = ") + texts.join(QStringLiteral(", ")) + u'\n';
        }
        if (peer.persistentKeepalive)
            out += QStringLiteral("PersistentKeepalive = %1\n").arg(*peer.persistentKeepalive);
    }
    // The text exists twice for a moment; the QString is wiped once the bytes to return have been
    // made from it.
    QByteArray text = out.toLatin1();
    SecretWipe::wipe(out);
    return text;
}

// The same settings as a request for the control socket of a userspace engine, one "name=value"
// per line. The order counts: settings of the interface come first, and those after a public_key
// belong to that peer. The caller wipes the result, as with setconfText().
QByteArray WgQuickConfig::uapiSetText(std::optional<quint32> mark) const {
    QByteArray out;
    // Room for everything at once, so that no copy of a key is left behind by a reallocation.
    out.reserve(1024 + peers.size() * (512 + 64 * 48));
    // The protocol takes keys in hexadecimal: the 44 characters of Base64 become 32 bytes and then
    // 64 digits. The two intermediate arrays hold the key as well and are wiped after use.
    const auto appendKey = [&out](const char* name, const QString& key) {
        QByteArray raw = QByteArray::fromBase64(key.toLatin1());
        QByteArray hex = raw.toHex();
        out.append(name).append('=').append(hex).append('\n');
        SecretWipe::wipe(raw);
        SecretWipe::wipe(hex);
    };
    out.append("set=1\n");
    appendKey("private_key", privateKey);
    if (listenPort)
        out.append("listen_port=").append(QByteArray::number(*listenPort)).append('\n');
    if (const auto m = mark ? mark : fwMark)
        out.append("fwmark=").append(QByteArray::number(*m)).append('\n');
    // Drops the peers the engine had before, so that afterwards it has those listed below and no
    // others.
    out.append("replace_peers=true\n");
    for (const WgPeerConfig& peer : peers) {
        // Opens the peer, so it must come before the peer's other lines.
        appendKey("public_key", peer.publicKey);
        if (!peer.presharedKey.isEmpty())
            appendKey("preshared_key", peer.presharedKey);
        if (peer.endpoint)
            out.append("endpoint=").append(peer.endpoint->toString().toLatin1()).append('\n');
        out.append("replace_allowed_ips=true\n");
        for (const IpPrefix& prefix : peer.allowedIps)
            out.append("allowed_ip=").append(prefix.toString().toLatin1()).append('\n');
        if (peer.persistentKeepalive)
            out.append("persistent_keepalive_interval=")
                .append(QByteArray::number(*peer.persistentKeepalive))
                .append('\n');
    }
    // The empty line ends the request; without it the engine would wait for more.
    out.append('\n');
    return out;
}

// Each prefix appears once even when several peers name it, because adding the same route twice
// would fail.
QList<IpPrefix> WgQuickConfig::routedPrefixes() const {
    QList<IpPrefix> result;
    for (const WgPeerConfig& peer : peers)
        for (const IpPrefix& prefix : peer.allowedIps)
            if (!result.contains(prefix))
                result.append(prefix);
    std::stable_sort(result.begin(), result.end(),
                     [](const IpPrefix& a, const IpPrefix& b) { return a.length > b.length; });
    return result;
}

// The result holds either a configuration or a message. The options say which settings this sender
// may use.
WgQuickParseResult parseWgQuickConfig(QStringView text, WgQuickReadOptions options) {
    // Checked before the text is split, so an oversized one costs no further work.
    if (text.size() > maxConfigSize)
        return {std::nullopt, QStringLiteral("the configuration is larger than 64 KiB")};
    Reader reader(options);
    try {
        int number = 0;
        // Empty lines are kept by the split, so the numbers in messages match those in the user's
        // editor.
        for (QStringView line : text.split(u'\n')) {
            ++number;
            if (line.endsWith(u'\r'))
                line.chop(1);
            reader.line(number, line);
        }
        reader.finish();
    } catch (const ParseError& error) {
        // Values are quoted back to help the sender; a key typed into the wrong line is not.
        return {std::nullopt, KeyMask::masked(error.message)};
    }
    return {std::move(reader.config), {}};
}
