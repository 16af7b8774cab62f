// zelmora-backend: wires the stores, the routes and the HTTPS server together.
#include "accounts/account_store.h"
#include "auth/kdf_pool.h"
#include "auth/login_throttle.h"
#include "auth/password_hasher.h"
#include "auth/session_store.h"
#include "http/api_server.h"
#include "options/backend_options.h"
#include "registration/register_key_store.h"
#include "routes/backend_context.h"
#include "routes/routes.h"
#include "seed/seeder.h"
#include "servers/server_catalogue.h"
#include "storage/database.h"
#include "tls/tls_setup.h"
#include "wireguard/address_pool.h"
#include "wireguard/key_provisioner.h"
#include "wireguard/wg_peer_installer.h"
#include "wireguard/wireguard_keys.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

Q_LOGGING_CATEGORY(lcBackend, "Backend")

namespace {
// Sign-ins and registrations that may wait for a hashing worker beyond those running.
constexpr int kdfQueue = 64;

void printLine(FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stream);
    // Output to a pipe is block-buffered, so without the flush a program waiting for the
    // "listening on" line might not see it while the server runs.
    std::fflush(stream);
}

bool readSeed(const QString& path, QJsonObject& seed, QString& error) {
    QFile file;
    // Both branches yield the result of open(): "-" reads standard input, and the comma expression
    // sets the file name first.
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = "cannot read seed " + path + ": " + file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A failed parse leaves a null document, so this one test catches broken JSON as well as valid
    // JSON with another top level, such as an array.
    if (!document.isObject()) {
        error = "seed " + path + " is not a JSON object: " + parseError.errorString();
        return false;
    }
    seed = document.object();
    return true;
}

// Without an interface the configurations still need a server key; a public key of a pair
// whose private half is thrown away serves, kept stable across restarts.
std::unique_ptr<PeerInstaller> detachedInstaller(Database& db) {
    QString publicKey = db.setting("detached_server_public_key");
    // A missing or malformed setting is replaced here, so the caller gets a well-formed key on the
    // first start too.
    if (!WireGuardKeys::isKey(publicKey)) {
        publicKey = WireGuardKeys::generatePair().publicKey;
        db.setSetting("detached_server_public_key", publicKey);
    }
    return std::make_unique<DetachedPeerInstaller>(publicKey);
}

// The unique local IPv6 prefix of this database's tunnels: chosen at random once, then kept so
// that clients keep their addresses across restarts.
QHostAddress uniqueLocalPrefix(Database& db) {
    const QHostAddress stored(db.setting("wireguard_ula_prefix"));
    // Text that is not an address leaves the protocol unknown, so an absent or unreadable setting
    // falls through to a new prefix.
    if (stored.protocol() == QAbstractSocket::IPv6Protocol)
        return stored;
    const QHostAddress prefix = AddressPool::randomUniqueLocalPrefix();
    db.setSetting("wireguard_ula_prefix", prefix.toString());
    return prefix;
}

// Builds everything as locals in dependency order and then runs the event loop from inside this
// function. The objects hold references to each other, so a new one must be declared after those
// it uses; destruction then runs in reverse. Returns the process exit status.
int run(const BackendOptions& options) {
    Database db(options.databaseFile);
    PasswordHasher hasher(options.kdfIterations > 0 ? options.kdfIterations
                                                    : PasswordHasher::defaultIterations);
    AccountStore accounts(db);
    ServerCatalogue catalogue(db);
    // The access lifetime is in seconds but the grace period in milliseconds; the LL factor makes
    // that product 64-bit.
    SessionStore sessions(
        db, {options.accessLifetime, options.refreshGraceSeconds * 1000LL, options.maxSessions});
    RegisterKeyStore registerKeys(db);

    Seeder seeder(db, accounts, catalogue, hasher);
    QString error;
    if (!options.seedFile.isEmpty()) {
        QJsonObject seed;
        // If reading fails, apply() is skipped and the error text comes from readSeed(); otherwise
        // it is what apply() returned, where empty means success.
        if (!readSeed(options.seedFile, seed, error) || !(error = seeder.apply(seed)).isEmpty()) {
            printLine(stderr, "zelmora-backend: " + error);
            return 1;
        }
    }
    if (options.seedDemo) {
        // The same object is applied and then printed below, so the passwords shown are the ones
        // stored.
        const QJsonObject demo = Seeder::demoSeed();
        if (error = seeder.apply(demo); !error.isEmpty()) {
            printLine(stderr, "zelmora-backend: " + error);
            return 1;
        }
        // The passwords go to stdout as one JSON line for the programs that sign in, never to the
        // log.
        printLine(stdout,
                  QString::fromUtf8(
                      QJsonDocument(Seeder::accountsLine(demo)).toJson(QJsonDocument::Compact)));
    }
    // Leaves before any peer, certificate or port is touched, which is why the option parser lets
    // --seed-only run without --cert and --key.
    if (options.seedOnly)
        return 0;

    std::unique_ptr<PeerInstaller> peers;
    if (options.wireguardInterface.isEmpty()) {
        peers = detachedInstaller(db);
    } else if (!(peers = WgPeerInstaller::open(options.wireguardInterface, error))) {
        printLine(stderr, "zelmora-backend: " + error);
        return 1;
    }
    // A copy, because the options are const. The stored prefix is filled in only when IPv6 is on
    // and --wg-subnet6 named no network.
    WireGuardSettings wireguard = options.wireguard;
    if (wireguard.ipv6 && wireguard.subnet6.isNull())
        wireguard.subnet6 = uniqueLocalPrefix(db);
    KeyProvisioner keys(db, catalogue, *peers, wireguard);
    keys.restorePeers();

    // Every stored hash, whatever iteration count it was made with, costs the same to check.
    hasher.setWorkIterations(accounts.maxHashIterations());
    KdfPool kdf(hasher,
                options.kdfWorkers > 0 ? options.kdfWorkers
                                       : std::max(1, QThread::idealThreadCount()),
                kdfQueue);
    // 900000 ms, the 15-minute ceiling that the help text of --login-delay promises.
    constexpr qint64 maxDelayMs = 15 * 60 * 1000;
    // The first rule counts per account, the second per source address. They share the delays and
    // differ in the free attempts, 5 and 20 by default.
    LoginThrottle throttle(
        {options.loginAttempts, options.loginDelaySeconds * 1000LL, maxDelayMs},
        {options.loginAttemptsPerAddress, options.loginDelaySeconds * 1000LL, maxDelayMs});

    QTimer housekeeping;
    QObject::connect(&housekeeping, &QTimer::timeout, [&] {
        // Qt does not support exceptions passing through its event loop, so they must stop here. A
        // throw from an earlier step also skips the later ones until the next round, a minute on.
        try {
            keys.retireExpired();
            sessions.purgeExpired();
            throttle.forgetStale();
        } catch (const std::exception& failure) {
            // The next round tries again; nothing is lost by waiting.
            qCWarning(lcBackend).noquote() << "⚠️ housekeeping failed:" << failure.what();
        }
    });
    housekeeping.start(60 * 1000);

    // Initialised by position, so this order must follow the members of BackendContext.
    BackendContext context{db,   accounts, sessions, registerKeys, catalogue,
                           keys, hasher,   kdf,      throttle,     options.botLink};
    Router router;
    addAuthRoutes(router, context);
    addRegisterRoutes(router, context);
    addMeRoutes(router, context);
    addMobileConfigRoutes(router, context);
    if (options.devBot)
        addDevBotRoutes(router, context);

    const std::optional<QSslConfiguration> tls =
        TlsSetup::load(options.certificateFile, options.keyFile, error);
    if (!tls) {
        printLine(stderr, "zelmora-backend: " + error);
        return 1;
    }
    // The router is moved into the server, so routes have to be added before this line.
    ApiServer server(std::move(router), *tls, options.limits);
    // Gives the port actually bound, which differs from the requested one for --port 0; a result
    // of 0 means that listening failed.
    const quint16 port = server.listenOn(options.listenAddress, options.port);
    if (port == 0) {
        printLine(stderr, QStringLiteral("zelmora-backend: cannot listen on %1 port %2")
                              .arg(options.listenAddress.toString())
                              .arg(options.port));
        return 1;
    }
    const QString host = options.listenAddress.protocol() == QAbstractSocket::IPv6Protocol
                             ? "[" + options.listenAddress.toString() + "]"
                             : options.listenAddress.toString();
    printLine(stdout, QStringLiteral("listening on https://%1:%2/api/v1").arg(host).arg(port));
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char* argv[]) {
    // Must exist before the arguments are read through QCoreApplication and before any timer or
    // socket is created.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zelmora-backend");
    // A pattern set in the environment stays in force; this one is only the fallback.
    if (qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN"))
        qSetMessagePattern("%{category}: %{message}");

    QString error;
    const std::optional<BackendOptions> options =
        BackendOptions::parse(QCoreApplication::arguments(), error);
    if (!options) {
        // The parser returns nothing for a help request as well as for bad input, so the arguments
        // are looked at again to tell them apart. Help goes to stdout with status 0, a usage error
        // to stderr with status 2; failures inside run() give 1.
        const bool help = QCoreApplication::arguments().contains("--help") ||
                          QCoreApplication::arguments().contains("-h");
        printLine(help ? stdout : stderr, error);
        return help ? 0 : 2;
    }
    // Catches what setup throws, so that a failed start ends with a message and status 1 rather
    // than termination.
    try {
        return run(*options);
    } catch (const std::exception& failure) {
        printLine(stderr, QStringLiteral("zelmora-backend: %1").arg(failure.what()));
        return 1;
    }
}
