// zelmora-backend: wires the stores, the routes and the HTTPS server together.
#include "accounts/account_store.h"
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
#include "wireguard/key_provisioner.h"
#include "wireguard/wg_peer_installer.h"
#include "wireguard/wireguard_keys.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
void printLine(FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stream);
    std::fflush(stream);
}

bool readSeed(const QString& path, QJsonObject& seed, QString& error) {
    QFile file;
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = "cannot read seed " + path + ": " + file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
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
    if (!WireGuardKeys::isKey(publicKey)) {
        publicKey = WireGuardKeys::generatePair().publicKey;
        db.setSetting("detached_server_public_key", publicKey);
    }
    return std::make_unique<DetachedPeerInstaller>(publicKey);
}

int run(const BackendOptions& options) {
    Database db(options.databaseFile);
    PasswordHasher hasher(options.kdfIterations > 0 ? options.kdfIterations
                                                    : PasswordHasher::kDefaultIterations);
    AccountStore accounts(db);
    ServerCatalogue catalogue(db);
    SessionStore sessions(db, options.accessLifetime);
    RegisterKeyStore registerKeys(db);

    Seeder seeder(db, accounts, catalogue, hasher);
    QString error;
    if (!options.seedFile.isEmpty()) {
        QJsonObject seed;
        if (!readSeed(options.seedFile, seed, error) || !(error = seeder.apply(seed)).isEmpty()) {
            printLine(stderr, "zelmora-backend: " + error);
            return 1;
        }
    }
    if (options.seedDemo) {
        QStringList credentials;
        if (error = seeder.apply(Seeder::demoSeed(credentials)); !error.isEmpty()) {
            printLine(stderr, "zelmora-backend: " + error);
            return 1;
        }
        for (const QString& line : credentials)
            printLine(stdout, line);
    }
    if (options.seedOnly)
        return 0;

    std::unique_ptr<PeerInstaller> peers;
    if (options.wireguardInterface.isEmpty()) {
        peers = detachedInstaller(db);
    } else if (!(peers = WgPeerInstaller::open(options.wireguardInterface, error))) {
        printLine(stderr, "zelmora-backend: " + error);
        return 1;
    }
    KeyProvisioner keys(db, catalogue, *peers, options.wireguard);
    keys.restorePeers();
    QTimer retireTimer;
    QObject::connect(&retireTimer, &QTimer::timeout, [&keys] { keys.retireExpired(); });
    retireTimer.start(60 * 1000);

    BackendContext context{db,        accounts, sessions, registerKeys,
                           catalogue, keys,     hasher,   options.botLink};
    Router router;
    addAuthRoutes(router, context);
    addRegisterRoutes(router, context);
    addMeRoutes(router, context);
    addMobileConfigRoutes(router, context);
    if (options.devBot)
        addDevBotRoutes(router, context);

    ApiServer server(std::move(router));
    if (!TlsSetup::apply(server, options.certificateFile, options.keyFile, error)) {
        printLine(stderr, "zelmora-backend: " + error);
        return 1;
    }
    const quint16 port = server.listen(options.listenAddress, options.port);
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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zelmora-backend");
    if (qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN"))
        qSetMessagePattern("%{category}: %{message}");

    QString error;
    const std::optional<BackendOptions> options =
        BackendOptions::parse(QCoreApplication::arguments(), error);
    if (!options) {
        const bool help = QCoreApplication::arguments().contains("--help") ||
                          QCoreApplication::arguments().contains("-h");
        printLine(help ? stdout : stderr, error);
        return help ? 0 : 2;
    }
    try {
        return run(*options);
    } catch (const std::exception& failure) {
        printLine(stderr, QStringLiteral("zelmora-backend: %1").arg(failure.what()));
        return 1;
    }
}
