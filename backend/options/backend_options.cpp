/*
 * Turns the command line into a BackendOptions value, or into an error text and no value. Options
 * are declared first, then the line is parsed, and then the values are checked one after another,
 * stopping at the first problem. A setting whose option is absent keeps the default from the
 * struct, so later code sees one complete set. Most checks stand alone, but the IPv6 network is
 * measured against the IPv4 prefix and must be handled after it. File paths are taken as plain
 * text here and opened later by the caller.
 */
#include "options/backend_options.h"

#include "auth/password_hasher.h"
#include "wireguard/wireguard_values.h"

#include <QCommandLineParser>
#include <QUrl>

namespace {
// Accepts a decimal number within the inclusive range. Empty text, stray characters and values too
// large for 64 bits fail the conversion, and on failure `out` keeps its old value.
bool readInteger(const QString& text, qint64 minimum, qint64 maximum, qint64& out) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}
} // namespace

std::optional<BackendOptions> BackendOptions::parse(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Zelmora reference backend: the /api/v1 contract over HTTPS.");
    parser.addHelpOption();
    const QCommandLineOption listen("listen", "Address to listen on (default 127.0.0.1).",
                                    "address");
    const QCommandLineOption port("port", "TCP port (default 8443; 0 picks a free one).", "port");
    const QCommandLineOption cert("cert", "Server certificate chain, PEM (required).", "file");
    const QCommandLineOption key("key", "Server private key, PEM (required).", "file");
    const QCommandLineOption database(
        "database",
        "SQLite database file, or postgresql://[user@][host][:port]/name (required; the "
        "PostgreSQL password comes from PGPASSWORD or ~/.pgpass).",
        "file-or-url");
    const QCommandLineOption accessTtl(
        "access-ttl", "Access-token lifetime in seconds (default 1800).", "seconds");
    // The help text quotes the hasher's own constants, so it cannot drift from the values in
    // force.
    const QCommandLineOption kdf(
        "kdf-iterations",
        QStringLiteral("PBKDF2 iterations for new password hashes (default %1, at least %2).")
            .arg(PasswordHasher::defaultIterations)
            .arg(PasswordHasher::minimumIterations),
        "count");
    const QCommandLineOption wgInterface(
        "wg-interface",
        "WireGuard interface that receives the client peers; without it peers are not installed.",
        "name");
    const QCommandLineOption wgEndpoint("wg-endpoint",
                                        "Public WireGuard endpoint host:port written into "
                                        "configurations (default 127.0.0.1:51820).",
                                        "endpoint");
    const QCommandLineOption wgAllowed(
        "wg-allowed-ips", "AllowedIPs handed to clients (default 0.0.0.0/0, ::/0).", "cidrs");
    const QCommandLineOption wgSubnet(
        "wg-subnet", "IPv4 tunnel subnet; its first host is the server (default 10.66.0.0/24).",
        "cidr");
    const QCommandLineOption wgSubnet6(
        "wg-subnet6",
        "IPv6 tunnel network (/64 to /120) whose addresses mirror the IPv4 ones; 'none' hands out "
        "IPv4 only (default a unique local /64 chosen once per database).",
        "cidr");
    const QCommandLineOption wgDns("wg-dns", "DNS servers handed to clients (default none).",
                                   "addresses");
    const QCommandLineOption maxKeys("max-keys", "Keys per account (default 5).", "count");
    const QCommandLineOption keyDays(
        "key-lifetime-days", "Days a WireGuard key stays valid; 0 never expires (default 30).",
        "days");
    const QCommandLineOption botLink(
        "bot-link", "Registration bot link returned by generate-register-link.", "url");
    const QCommandLineOption seed(
        "seed",
        "Apply a JSON seed of servers, accounts and mobile config ('-' reads standard input).",
        "file");
    const QCommandLineOption seedDemo(
        "seed-demo",
        "Seed the demo catalogue and a free and a premium account with fresh passwords, printed "
        "on standard output as one JSON line.");
    const QCommandLineOption seedOnly("seed-only", "Exit after seeding instead of serving.");
    const QCommandLineOption maxConnections("max-connections",
                                            "Open connections in total (default 512).", "count");
    const QCommandLineOption maxPerAddress(
        "max-connections-per-address", "Open connections from one address (default 64).", "count");
    const QCommandLineOption idleTimeout(
        "idle-timeout", "Seconds a connection may wait for its next whole request (default 30).",
        "seconds");
    const QCommandLineOption loginAttempts(
        "login-attempts",
        "Failed sign-ins per account before each further one must wait (default 5).", "count");
    const QCommandLineOption loginAttemptsPerAddress(
        "login-attempts-per-address",
        "Failed sign-ins per source address before each further one must wait (default 20).",
        "count");
    const QCommandLineOption loginDelay(
        "login-delay",
        "First wait after the free sign-in attempts, doubling with each failure up to 15 minutes "
        "(default 1).",
        "seconds");
    const QCommandLineOption refreshGrace(
        "refresh-grace",
        "Seconds during which a just-spent refresh token gets the same new pair again (default "
        "30; 0 turns it off).",
        "seconds");
    const QCommandLineOption maxSessions(
        "max-sessions", "Sessions per account; the oldest go (default 10).", "count");
    const QCommandLineOption kdfWorkers(
        "kdf-workers", "Password hashings at once (default: the number of processors).", "count");
    const QCommandLineOption devBot(
        "dev-bot",
        "Enable the local-only development route that stands in for the Telegram bot (off).");
    // An option declared above but left out of this list would be rejected as unknown when used.
    parser.addOptions(
        {listen,         port,          cert,        key,           database,
         accessTtl,      kdf,           wgInterface, wgEndpoint,    wgAllowed,
         wgSubnet,       wgSubnet6,     wgDns,       maxKeys,       keyDays,
         botLink,        seed,          seedDemo,    seedOnly,      devBot,
         maxConnections, maxPerAddress, idleTimeout, loginAttempts, loginAttemptsPerAddress,
         loginDelay,     refreshGrace,  maxSessions, kdfWorkers});
    // parse() only reports problems, whereas process() would print and exit by itself; the choice
    // of stream and exit status stays with main().
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // Comes before the checks for required options, so --help works alone. The help text travels
    // in `error`, and the caller decides where to print it.
    if (parser.isSet("help")) {
        error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "unexpected argument: " + parser.positionalArguments().first();
        return std::nullopt;
    }

    BackendOptions options;
    qint64 number = 0;
    if (parser.isSet(listen) && !options.listenAddress.setAddress(parser.value(listen))) {
        error = "--listen needs an IP address";
        return std::nullopt;
    }
    if (parser.isSet(port)) {
        // The upper bound makes the cast to quint16 below lossless.
        if (!readInteger(parser.value(port), 0, 65535, number)) {
            error = "--port needs a number from 0 to 65535";
            return std::nullopt;
        }
        options.port = quint16(number);
    }
    options.databaseFile = parser.value(database);
    // Needed before the certificate check, which depends on it.
    options.seedOnly = parser.isSet(seedOnly);
    // An absent option reads as an empty string, so this catches both a missing --database and an
    // empty one.
    if (options.databaseFile.isEmpty()) {
        error = "--database is required";
        return std::nullopt;
    }
    options.certificateFile = parser.value(cert);
    options.keyFile = parser.value(key);
    // Seeding opens no listener, so only a serving run needs the certificate and its key.
    if (!options.seedOnly && (options.certificateFile.isEmpty() || options.keyFile.isEmpty())) {
        error = "--cert and --key are required: the backend speaks HTTPS only";
        return std::nullopt;
    }
    if (parser.isSet(accessTtl)) {
        if (!readInteger(parser.value(accessTtl), 1, 7 * 24 * 3600, number)) {
            error = "--access-ttl needs seconds from 1 to 604800";
            return std::nullopt;
        }
        options.accessLifetime = number;
    }
    if (parser.isSet(kdf)) {
        // The minimum keeps 0 out, which the struct reserves for the hasher's default, and the
        // maximum fits in an int.
        if (!readInteger(parser.value(kdf), PasswordHasher::minimumIterations, 10000000, number)) {
            error = QStringLiteral("--kdf-iterations needs at least %1")
                        .arg(PasswordHasher::minimumIterations);
            return std::nullopt;
        }
        options.kdfIterations = int(number);
    }
    options.wireguardInterface = parser.value(wgInterface);
    // The name is checked only when given, because an empty name is the valid setting for not
    // installing peers.
    if (parser.isSet(wgInterface) &&
        !WireGuardValues::isInterfaceName(options.wireguardInterface)) {
        error = "--wg-interface needs an interface name";
        return std::nullopt;
    }
    // A reference, so the assignments below write straight into the returned options.
    WireGuardSettings& wg = options.wireguard;
    if (parser.isSet(wgEndpoint)) {
        wg.endpoint = parser.value(wgEndpoint);
        if (!WireGuardValues::isEndpoint(wg.endpoint)) {
            error = "--wg-endpoint needs host:port";
            return std::nullopt;
        }
    }
    if (parser.isSet(wgAllowed)) {
        const auto list = WireGuardValues::cidrList(parser.value(wgAllowed));
        if (!list) {
            error = "--wg-allowed-ips needs comma-separated CIDR networks";
            return std::nullopt;
        }
        wg.allowedIps = *list;
    }
    if (parser.isSet(wgSubnet)) {
        // Text that is no subnet yields a null address, which the protocol test then refuses. At
        // the narrow end, a /30 has four addresses, two of them usable: one for the server and one
        // for a single client.
        const auto [address, length] = QHostAddress::parseSubnet(parser.value(wgSubnet));
        if (address.protocol() != QAbstractSocket::IPv4Protocol || length < 8 || length > 30) {
            error = "--wg-subnet needs an IPv4 network from /8 to /30";
            return std::nullopt;
        }
        wg.subnet = address;
        wg.prefixLength = length;
    }
    // Without this option subnet6 stays null and ipv6 keeps its default; run() then takes the
    // prefix stored in the database. The word "none" switches IPv6 off instead.
    if (parser.isSet(wgSubnet6)) {
        if (parser.value(wgSubnet6) == u"none") {
            wg.ipv6 = false;
        } else {
            const auto [address, length] = QHostAddress::parseSubnet(parser.value(wgSubnet6));
            // The last test compares host bits, since each IPv4 address needs an IPv6 counterpart.
            // With an IPv4 /16 there are 32 - 16 = 16 host bits, so a /120 with 8 is refused and a
            // /112 with 16 just fits. It reads prefixLength, so --wg-subnet must already have been
            // applied.
            if (address.protocol() != QAbstractSocket::IPv6Protocol || length < 64 ||
                length > 120 || 128 - length < 32 - wg.prefixLength) {
                error = "--wg-subnet6 needs 'none' or an IPv6 network from /64 to /120 with room "
                        "for every IPv4 client";
                return std::nullopt;
            }
            wg.subnet6 = address;
            wg.prefixLength6 = length;
        }
    }
    if (parser.isSet(wgDns)) {
        const auto list = WireGuardValues::addressList(parser.value(wgDns));
        if (!list) {
            error = "--wg-dns needs comma-separated IP addresses";
            return std::nullopt;
        }
        wg.dns = *list;
    }
    if (parser.isSet(maxKeys)) {
        if (!readInteger(parser.value(maxKeys), 1, 1000, number)) {
            error = "--max-keys needs a number from 1 to 1000";
            return std::nullopt;
        }
        wg.maxKeys = int(number);
    }
    if (parser.isSet(keyDays)) {
        if (!readInteger(parser.value(keyDays), 0, 3650, number)) {
            error = "--key-lifetime-days needs a number from 0 to 3650";
            return std::nullopt;
        }
        // Days become seconds in 64-bit arithmetic: 30 gives 2592000. 0 stays 0, the value for
        // keys that never expire.
        wg.keyLifetime = number * 24 * 3600;
    }
    if (parser.isSet(botLink)) {
        // Strict mode refuses malformed text rather than repairing it. The scheme and host tests
        // also turn away relative links and plain http.
        const QUrl url(parser.value(botLink), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
            error = "--bot-link needs an https URL";
            return std::nullopt;
        }
        options.botLink = url.toString();
    }
    // Each row ties an option to its range and, by reference, to the int field it fills, so a
    // plain numeric option needs only a new row. Bounds are in the unit the user types; `scale`
    // converts to the unit stored. The minimum of 1 for --kdf-workers means that 0, one per
    // processor, is reached only by omitting it.
    const struct {
        const QCommandLineOption& option;
        qint64 minimum;
        qint64 maximum;
        int& target;
        int scale;
    } limits[] = {
        {maxConnections, 1, 100000, options.limits.maxConnections, 1},
        {maxPerAddress, 1, 100000, options.limits.maxConnectionsPerAddress, 1},
        {idleTimeout, 1, 3600, options.limits.idleTimeoutMs, 1000},
        {loginAttempts, 1, 1000, options.loginAttempts, 1},
        {loginAttemptsPerAddress, 1, 100000, options.loginAttemptsPerAddress, 1},
        {loginDelay, 1, 900, options.loginDelaySeconds, 1},
        {refreshGrace, 0, 300, options.refreshGraceSeconds, 1},
        {maxSessions, 1, 1000, options.maxSessions, 1},
        {kdfWorkers, 1, 256, options.kdfWorkers, 1},
    };
    for (const auto& limit : limits) {
        if (!parser.isSet(limit.option))
            continue;
        // Checked before scaling, so the message quotes the same unit as the help text.
        if (!readInteger(parser.value(limit.option), limit.minimum, limit.maximum, number)) {
            error = QStringLiteral("--%1 needs a number from %2 to %3")
                        .arg(limit.option.names().first())
                        .arg(limit.minimum)
                        .arg(limit.maximum);
            return std::nullopt;
        }
        // The bounds keep the product within an int: the largest is 3600 * 1000 = 3600000 for the
        // idle timeout, whose input of 30 is stored as 30000 ms.
        limit.target = int(number) * limit.scale;
    }
    // Kept as typed, including "-" for standard input; an empty value means no seed file. It may
    // be combined with --seed-demo, in which case the file is applied first.
    options.seedFile = parser.value(seed);
    options.seedDemo = parser.isSet(seedDemo);
    options.devBot = parser.isSet(devBot);
    return options;
}
