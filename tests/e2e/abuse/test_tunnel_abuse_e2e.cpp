// The tunnel service under abuse by the people it admits: members of its group who are not
// the tunnel's owner, peers that never read, floods of connections. Runs as root through
// tests/support/netns/with_topology; the two members are real users made for the run and
// removed after it.
#include "netns/dns_responder.h"
#include "netns/leak_probe.h"
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"
#include "netns/tunneld_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <net/if.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The initialize requests and the `wg show` call in engineMark() both use this name, so they speak
// of the same interface.
const QString interfaceName = QStringLiteral("zelmora_wg");

// Empty when the variable is not set; the public-address rows of membersKeepToPrivateAddresses
// need it set.
QString worldIpv4() {
    return qEnvironmentVariable("ZELMORA_WORLD_IPV4");
}

// The client's end of the veth pair: the namespace's name with "a" for its last letter.
QString clientVethInterface() {
    // A namespace called "nsb" gives "nsa".
    return NetnsTopology::clientNamespace().chopped(1) + u'a';
}

// /etc/resolv.conf of the test's namespace names the test's own name server while this lives.
class ResolverOnLoopback {
public:
    // ReadWrite opens the file without truncating it, so the old contents can be saved before they
    // are cut off. The options give a resolver that honours them two tries of 5 s, about 10 s of
    // silence for a name that gets no answer.
    ResolverOnLoopback() {
        QFile file("/etc/resolv.conf");
        if (file.open(QIODevice::ReadWrite)) {
            original = file.readAll();
            file.resize(0);
            file.write("nameserver 127.0.0.1\noptions timeout:5 attempts:2\n");
        }
    }
    // Puts the saved contents back, so the object has to go out of scope before the network state
    // is compared with an earlier snapshot.
    ~ResolverOnLoopback() {
        QFile file("/etc/resolv.conf");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(original);
    }
    // A copy would write the saved contents back a second time, possibly while the first object is
    // still needed.
    ResolverOnLoopback(const ResolverOnLoopback&) = delete;
    ResolverOnLoopback& operator=(const ResolverOnLoopback&) = delete;

private:
    QByteArray original;
};

// The mark on the engine's own packets, 0 when none.
quint32 engineMark() {
    const ToolResult result = runTool("wg", {"show", interfaceName, "fwmark"});
    bool ok = false;
    // Base 0 lets the prefix decide: "0xca6c" is read as hexadecimal and gives 51820. The word
    // "off", which wg prints when there is no mark, does not parse and ends as 0.
    const quint32 mark = QString::fromLatin1(result.output.trimmed()).toUInt(&ok, 0);
    return ok ? mark : 0;
}

// Gives the tunnel something to carry, every 300 ms while it lives, so that WireGuard shakes
// hands: TCP to the host behind the server.
struct Traffic {
    QTimer timer;
    Traffic() {
        QObject::connect(&timer, &QTimer::timeout, [] {
            // One new socket per tick, which deletes itself on success, on failure or after 3 s,
            // whichever comes first. At one per 300 ms that keeps about ten alive at most, and
            // those left when the timer goes still clean up after themselves.
            auto* socket = new QTcpSocket;
            QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                             &QObject::deleteLater);
            QObject::connect(socket, &QAbstractSocket::connected, socket, &QObject::deleteLater);
            socket->connectToHost(NetnsTopology::hostBehind(), 443);
            // The socket is also the context of the timer, so nothing fires for a socket that is
            // already deleted.
            QTimer::singleShot(3000, socket, &QObject::deleteLater);
        });
        timer.start(300);
    }
};

// The default, user 0, stands for root and makes ActingAs change nothing. Clients built with {}
// therefore connect as root.
struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The process acts as another user for as long as this lives. The peer credentials of a Unix
// socket are taken at connect(), so a connection made meanwhile is that user's.
class ActingAs {
public:
    // Saves the supplementary groups, then switches groups, group id and user id in that order.
    // The user id has to come last: once the effective user is no longer root, the process may not
    // change its groups.
    explicit ActingAs(Identity identity) {
        // Set before the switch is tried, so the destructor also undoes a switch that got only
        // halfway.
        active = identity.uid != 0;
        if (!active)
            return;
        // The first getgroups() call with size 0 only asks for the count; the second fills the
        // vector and trims it to what was really returned.
        groups.resize(::getgroups(0, nullptr));
        groups.resize(std::max(0, ::getgroups(int(groups.size()), groups.data())));
        // One group only, so that root's supplementary groups do not go along with the borrowed
        // user.
        const gid_t only[1] = {identity.gid};
        ok = ::setgroups(1, only) == 0 && ::setegid(identity.gid) == 0 &&
             ::seteuid(identity.uid) == 0;
    }
    // The reverse order of the constructor: the effective user becomes root again first, because
    // restoring the group and the supplementary groups needs root's rights. This works because
    // only the effective user id was changed and the real one is still 0.
    ~ActingAs() {
        if (!active)
            return;
        [[maybe_unused]] const int a = ::seteuid(0);
        [[maybe_unused]] const int b = ::setegid(0);
        [[maybe_unused]] const int c = ::setgroups(groups.size(), groups.data());
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    // Stays true for root, where nothing is switched. After a failed switch it is false and
    // callers must not connect, or the connection would carry the wrong identity.
    bool ok = true;

private:
    bool active = false;
    std::vector<gid_t> groups;
};

// A connection that speaks the service's line protocol and keeps every event it receives.
class Client {
public:
    Client(const QString& path, Identity identity) {
        // The borrowed identity ends with the constructor. The requests that follow are written by
        // the process as root, yet the service goes on seeing the user who connected. When the
        // switch fails no connection is made, and connected() answers false.
        ActingAs as(identity);
        if (as.ok)
            socket.connectToServer(path);
    }
    bool connected() {
        return socket.state() == QLocalSocket::ConnectedState || socket.waitForConnected(5000);
    }
    // The answer to one request, or an empty object when none came.
    QJsonObject request(QJsonObject body) { return answerTo(send(std::move(body))); }
    // Sends a request without waiting for its answer; its id.
    int send(QJsonObject body) {
        // Ids start at 1 and are unique within one connection only, which is enough because
        // answers are matched per client.
        const int id = ++lastId;
        body.insert("id", id);
        // Compact JSON holds no line breaks, so the appended one ends the request. The flush hands
        // the line to the socket without waiting for the event loop.
        socket.write(QJsonDocument(body).toJson(QJsonDocument::Compact) + '\n');
        socket.flush();
        return id;
    }
    // The answer to the request with this id once it came, or an empty object.
    QJsonObject answerTo(int id, int timeoutMs = 30000) {
        QJsonObject answer;
        // qWaitFor runs the event loop between its checks, so timers such as the traffic generator
        // or a flood keep firing while a test waits here. The result is not needed: a timeout
        // leaves the answer empty.
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                readLines();
                for (qsizetype i = 0; i < answers.size(); ++i)
                    if (answers[i].value("id").toInt() == id) {
                        // Taken out of the list, so an answer is handed out once. Answers to other
                        // requests stay queued for their own callers.
                        answer = answers.takeAt(i);
                        return true;
                    }
                // A lost connection ends the wait early with an empty answer. The lines are read
                // before this check, so an answer that came just ahead of the close is still
                // found.
                return socket.state() != QLocalSocket::ConnectedState;
            },
            timeoutMs);
        return answer;
    }
    // Whether the answer to this request has come, without waiting.
    bool answered(int id) {
        // Leaves the answer in the list, so answerTo() can still fetch it afterwards.
        readLines();
        return std::any_of(answers.begin(), answers.end(),
                           [id](const QJsonObject& a) { return a.value("id").toInt() == id; });
    }
    // Sends the named operation and waits for its answer; a caller that must not wait sets "op"
    // itself and uses send().
    QJsonObject op(const QString& name, QJsonObject body = {}) {
        body.insert("op", name);
        return request(body);
    }
    // As a client that quits does.
    void close() { socket.abort(); }
    // The stages since the connection was made, oldest first. Events are never removed, so a test
    // interested in a later phase remembers the count and skips that many.
    QStringList stages() {
        readLines();
        QStringList result;
        for (const QJsonObject& event : std::as_const(events))
            if (event.value("event").toString() == u"stage")
                result.append(event.value("stage").toString());
        return result;
    }
    qsizetype trafficEvents() {
        readLines();
        return std::count_if(events.begin(), events.end(), [](const QJsonObject& e) {
            return e.value("event").toString() == u"traffic";
        });
    }
    // Waits for the service to close this connection.
    bool closedByService() {
        // Reads on while it waits, so lines sent before the close are still collected. Gives up
        // with false after 10 s.
        return QTest::qWaitFor(
            [&] {
                readLines();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            10000);
    }
    QList<QJsonObject> answers;

private:
    // Sorts complete lines into two lists: those with an "event" member are events, the others are
    // answers. Half a line stays in the socket until its line break arrives.
    void readLines() {
        while (socket.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(socket.readLine()).object();
            (line.contains("event") ? events : answers).append(line);
        }
    }
    QLocalSocket socket;
    QList<QJsonObject> events;
    int lastId = 0;
};

// A bare descriptor for the peers that misbehave: it reads only when told to.
int rawConnect(const QString& path, Identity identity) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Only connect() needs the borrowed identity. The object lives to the end of the function, so
    // root is back when the caller gets the descriptor.
    ActingAs as(identity);
    if (fd < 0 || !as.ok ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A failure after socket() still has to close the descriptor. Callers see -1 in each
        // failing case and check for it.
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// The first line the service sent on a raw connection, waiting up to 5 s.
QByteArray firstLine(int fd) {
    QByteArray received;
    pollfd watch{fd, POLLIN, 0};
    // The 5 s count anew for each poll, so a peer that sends in small pieces can stretch the wait.
    // A timeout, an error or the end of the stream ends the loop.
    while (!received.contains('\n') && ::poll(&watch, 1, 5000) > 0) {
        char buffer[4096];
        const ssize_t size = ::recv(fd, buffer, sizeof(buffer), 0);
        if (size <= 0)
            break;
        received.append(buffer, size);
    }
    // Bytes that came after the first line break have been taken from the socket and are dropped
    // here, so this suits a connection of which only one line matters.
    return received.left(received.indexOf('\n'));
}

// Taken before and during or after a flood, and compared to see whether the service grew with it.
struct ProcessFigures {
    qint64 residentKiB = 0;
    qsizetype descriptors = 0;
};

ProcessFigures figuresOf(qint64 pid) {
    // Figures that cannot be read stay 0. The memory line reads like "VmRSS:   5120 kB": cutting
    // six characters, trimming and taking the first word leaves 5120.
    ProcessFigures figures;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                figures.residentKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
    // The entries are links whose targets, such as sockets, often name no file. QDir::System is
    // needed to have those counted too.
    figures.descriptors = QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                              .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                              .size();
    return figures;
}

} // namespace

// The two users and their group live for the whole run, while the service, its folder and the key
// pair are made anew for each test and each data row. Tests choose who they are by the identity
// given to a client: owner, other, or {} for root.
class TestTunnelAbuseE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void anotherMemberCannotTouchTheTunnel_data();
    void anotherMemberCannotTouchTheTunnel();
    void reservedRoutingIsRefused_data();
    void reservedRoutingIsRefused();
    void membersKeepToPrivateAddresses_data();
    void membersKeepToPrivateAddresses();
    void slowLookupsKeepNobodyWaiting_data();
    void slowLookupsKeepNobodyWaiting();
    void abandonedAttemptIsSettledByTheService_data();
    void abandonedAttemptIsSettledByTheService();
    void peerThatNeverReadsIsDropped();
    void oneUserHoldsAFewConnections();
    void turnedAwayFloodsStayBounded();
    void idleClientsAreDropped();

private:
    // The lines given here join the interface part of the client configuration, such as "Table =
    // main" with a line break at its end.
    QJsonObject startBody(const QString& extraInterfaceLines = {}) const;
    bool startTunnel(Client& client, const QString& extraInterfaceLines = {});

    QString group;
    QStringList users;
    Identity owner; // a member who starts the tunnel
    Identity other; // another member
    QString runDir;
    std::unique_ptr<TunneldProcess> tunneld;
    // Its public half is known to the test server from init() to cleanup(), so a tunnel with these
    // keys can get an answer.
    WireGuardKeyPair keys;
    // Counts the calls of init() and gives each its own folder.
    int run = 0;
};

void TestTunnelAbuseE2e::initTestCase() {
    // A skip in initTestCase() skips the whole class, since making users and acting as them needs
    // root.
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    // An interface left over from elsewhere would spoil the later checks that none exists.
    QVERIFY(!tunnelInterfaceExists());
    // Names of this run's own; the process id keeps parallel or leftover runs apart.
    const QString tag = QString::number(::getpid());
    // Process 4321 gives the group zab4321 and the users zaa4321 and zab4321b.
    group = "zab" + tag;
    QVERIFY2(runTool("groupadd", {group}).ok(), "groupadd failed");
    for (const QString& name : {"zaa" + tag, "zab" + tag + "b"}) {
        // The shared group becomes the primary group of the user. ActingAs sets just that one
        // group, so it is enough to make the user a member in the eyes of the service.
        const ToolResult made = runTool("useradd", {"--no-create-home", "--no-user-group", "--gid",
                                                    group, "--shell", "/usr/sbin/nologin", name});
        QVERIFY2(made.ok(), made.error.constData());
        // Noted only after useradd succeeded, so the clean-up removes no user that this run did
        // not make.
        users.append(name);
    }
    const auto identityOf = [](const QString& name) {
        const passwd* entry = ::getpwnam(name.toLatin1().constData());
        // An unknown name gives user 0, which the check below turns into a failure.
        return entry ? Identity{entry->pw_uid, entry->pw_gid} : Identity{};
    };
    owner = identityOf(users[0]);
    other = identityOf(users[1]);
    // With user 0 ActingAs would do nothing and the tests would run as root, passing or failing
    // for the wrong reason.
    QVERIFY(owner.uid != 0 && other.uid != 0 && owner.uid != other.uid);
    // The members reach the socket's folder through the test's private temporary folder; a
    // shared one (sticky, as /tmp) is left as it is.
    struct stat temporary {};
    const QByteArray temporaryPath = QFile::encodeName(QDir::tempPath());
    QCOMPARE(::stat(temporaryPath.constData(), &temporary), 0);
    // Adds only the right to pass through for group and others, so a folder of mode 0700 becomes
    // 0711 and cannot be listed by them.
    if (!(temporary.st_mode & S_ISVTX))
        ::chmod(temporaryPath.constData(), (temporary.st_mode & 07777) | 0011);
}

void TestTunnelAbuseE2e::cleanupTestCase() {
    // Users go first, because groupdel refuses a group that is still the primary group of a user.
    for (const QString& name : std::as_const(users))
        runTool("userdel", {name});
    if (!group.isEmpty())
        runTool("groupdel", {group});
}

void TestTunnelAbuseE2e::init() {
    runDir = QDir::tempPath() + QStringLiteral("/abuse-%1").arg(++run);
    QVERIFY(QDir().mkpath(runDir));
    ::chmod(QFile::encodeName(runDir).constData(), 0755);
    tunneld = std::make_unique<TunneldProcess>(ZELMORA_TUNNELD_PATH, runDir + "/tunnel.sock",
                                               runDir + "/state", group);
    // The option has to be set before start(). The other tests keep the usual idle time, so their
    // quiet clients are not cut off.
    if (QByteArray(QTest::currentTestFunction()) == "idleClientsAreDropped")
        tunneld->setExtraArguments({"--idle-client-seconds", "1"});
    QVERIFY(tunneld->start());
    keys = WireGuardKeyPair::generate();
    // The server accepts this key from now on with the one tunnel address given. A test that wants
    // silence from the server uses a key pair that was not added.
    QVERIFY(NetnsTopology::addServerPeer(keys.publicKey, "10.77.0.2/32"));
}

void TestTunnelAbuseE2e::cleanup() {
    if (tunneld && tunneld->running()) {
        // Root may stop a tunnel no matter which member owns it, so a test that failed halfway is
        // also cleared up here.
        Client root(tunneld->socketPath(), {});
        if (root.connected())
            root.op("stop");
        QVERIFY2(tunneld->terminate(), "the service did not end with a clean exit");
    }
    tunneld.reset();
    NetnsTopology::removeServerPeer(keys.publicKey);
    // Checked after each test: neither the interface nor the saved tunnel state may outlive the
    // service.
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!QFile::exists(runDir + "/state/tunnel.json"));
}

QJsonObject TestTunnelAbuseE2e::startBody(const QString& extraInterfaceLines) const {
    // Routes a single host through the tunnel, so the rest of the traffic in the namespace keeps
    // its usual way.
    return {{"serverAddress", NetnsTopology::serverEndpoint()},
            {"config",
             NetnsTopology::clientConfig(keys, NetnsTopology::hostBehind() + "/32",
                                         NetnsTopology::serverPublicKey(), extraInterfaceLines)}};
}

// Answers false and logs the service's reply instead of using QVERIFY, which can only return from
// a void function.
bool TestTunnelAbuseE2e::startTunnel(Client& client, const QString& extraInterfaceLines) {
    const QJsonObject init = client.op("initialize", {{"interfaceName", interfaceName}});
    if (!init.value("ok").toBool()) {
        qWarning() << "initialize:" << init;
        return false;
    }
    const QJsonObject started = client.op("start", startBody(extraInterfaceLines));
    if (!started.value("ok").toBool())
        qWarning() << "start:" << started;
    return started.value("ok").toBool();
}

void TestTunnelAbuseE2e::anotherMemberCannotTouchTheTunnel_data() {
    QTest::addColumn<QString>("attempt");
    QTest::newRow("stop") << "stop";
    QTest::newRow("replace") << "start";
    QTest::newRow("read its protection report") << "report";
    QTest::newRow("run its leak self-test") << "selfTest";
}

void TestTunnelAbuseE2e::anotherMemberCannotTouchTheTunnel() {
    QFETCH(QString, attempt);
    Client mine(tunneld->socketPath(), owner);
    Client theirs(tunneld->socketPath(), other);
    Client root(tunneld->socketPath(), {});
    QVERIFY(mine.connected() && theirs.connected() && root.connected());
    // The other member and root initialize with the same interface name as the owner. That the
    // member later receives no events is then due to ownership, not to a skipped initialize.
    QVERIFY(theirs.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
    QVERIFY(root.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
    QVERIFY(startTunnel(mine));
    // Traffic events prove that the service is already reporting on the tunnel before the foreign
    // attempt is made.
    QVERIFY(QTest::qWaitFor([&] { return mine.trafficEvents() > 0; }, 10000));

    // Only the start attempt needs a configuration; the other operations are sent by name alone.
    const QJsonObject refused =
        attempt == u"start" ? theirs.op("start", startBody()) : theirs.op(attempt);
    // The default of true makes an answer without "ok", or no answer at all, fail the comparison
    // instead of passing as a refusal.
    QCOMPARE(refused.value("ok").toBool(true), false);
    QCOMPARE(refused.value("code").toString(), QString("not-owner"));
    QVERIFY2(refused.value("error").toString().contains("belongs to another user"),
             qPrintable(refused.value("error").toString()));
    QVERIFY(tunnelInterfaceExists());
    // Nothing of the tunnel reaches the other member: no events, and no tunnel when asked.
    QCOMPARE(theirs.op("stage").value("stage").toString(), QString("disconnected"));
    const QString ownStage = mine.op("stage").value("stage").toString();
    QVERIFY2(ownStage == u"connecting" || ownStage == u"connected", qPrintable(ownStage));
    // Lets more events flow to the owner after the refusal, so the empty lists checked next cover
    // a time in which there was something to leak.
    QVERIFY(QTest::qWaitFor([&] { return mine.trafficEvents() > 2; }, 10000));
    QVERIFY2(theirs.stages().isEmpty(), qPrintable(theirs.stages().join(',')));
    QCOMPARE(theirs.trafficEvents(), 0);
    // Root sees it all, and may always stop.
    for (Client* reader : {&mine, &root})
        QCOMPARE(reader->op("report").value("report").toObject().value("state").toString(),
                 QString("tunnel"));
    QVERIFY(!root.stages().isEmpty());
    QCOMPARE(root.stages(), mine.stages());
    QVERIFY(root.trafficEvents() > 0);
    QVERIFY(root.op("stop").value("ok").toBool());
    QVERIFY(!tunnelInterfaceExists());
    // The owner did not ask for this stop and learns of it through an event.
    QVERIFY(QTest::qWaitFor([&] { return mine.stages().contains("disconnected"); }, 5000));
    // With no tunnel up, the other member may start one of their own.
    QVERIFY(startTunnel(theirs));
    // The roles are now reversed: the first owner has no more rights over the new tunnel than the
    // other member had before.
    QCOMPARE(mine.op("stop").value("code").toString(), QString("not-owner"));
    QVERIFY(theirs.op("stop").value("ok").toBool());
}

// Members are refused Table and FwMark with harmless-looking values too, while root is refused
// only particular ones. 0xfd is 253, the number of the kernel's default table, and the expected
// message names it in decimal.
void TestTunnelAbuseE2e::reservedRoutingIsRefused_data() {
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("member: main table") << false << "Table = main\n"
                                        << "Table is accepted from root only";
    QTest::newRow("member: a table of its own") << false << "Table = 1234\n"
                                                << "Table is accepted from root only";
    QTest::newRow("member: a mark") << false << "FwMark = 51820\n"
                                    << "FwMark is accepted from root only";
    QTest::newRow("root: main table") << true << "Table = main\n"
                                      << "Table main is refused";
    QTest::newRow("root: local table") << true << "Table = 255\n"
                                       << "Table 255 is refused";
    QTest::newRow("root: the mark of the default table") << true << "FwMark = 0xfd\n"
                                                         << "FwMark 253 would route";
}

void TestTunnelAbuseE2e::reservedRoutingIsRefused() {
    QFETCH(bool, asRoot);
    QFETCH(QString, lines);
    QFETCH(QString, expected);
    Client client(tunneld->socketPath(), asRoot ? Identity{} : owner);
    QVERIFY(client.connected());
    // Sent without an initialize before it, so the refusal of the configuration is all that is
    // tested.
    const QJsonObject answer = client.op("start", startBody(lines));
    QCOMPARE(answer.value("ok").toBool(true), false);
    QCOMPARE(answer.value("code").toString(), QString("config-refused"));
    QVERIFY2(answer.value("error").toString().contains(expected),
             qPrintable(answer.value("error").toString()));
    // A refused configuration must not leave a half-made interface behind.
    QVERIFY(!tunnelInterfaceExists());
}

void TestTunnelAbuseE2e::membersKeepToPrivateAddresses_data() {
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("member: a public address")
        << false << worldIpv4() << "Address \"" + worldIpv4() + "/32\" is accepted from root only";
    // A private address, refused for another reason: it is already in use on the client's side of
    // the veth pair.
    QTest::newRow("member: the address of the local network's interface")
        << false << "192.168.77.2"
        << "the address 192.168.77.2 (" + clientVethInterface() + ") belongs to another interface";
    // The same address that a member is refused: the rule depends on who asks, not on the address
    // alone.
    QTest::newRow("root: a public address") << true << worldIpv4() << QString();
}

// An address of the tunnel is an address of this machine: had a member's tunnel taken a public
// one, every local connection to it would end at a listener on this machine.
void TestTunnelAbuseE2e::membersKeepToPrivateAddresses() {
    QFETCH(bool, asRoot);
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    const QString baseline = networkSnapshot();
    QTcpServer localListener;
    QVERIFY(localListener.listen(QHostAddress::Any));
    // The listener accepts on all local addresses, so a connection to `address` can reach it only
    // if the address belongs to this machine. The port is the listener's own, picked by the
    // system.
    const auto connectionLandsHere = [&] {
        QTcpSocket socket;
        socket.connectToHost(address, localListener.serverPort());
        socket.waitForConnected(3000);
        return QTest::qWaitFor([&] { return localListener.hasPendingConnections(); }, 1000);
    };
    // Taken before the start request, as the value the refused case is compared with.
    const bool landedBefore = connectionLandsHere();
    Client client(tunneld->socketPath(), asRoot ? Identity{} : owner);
    QVERIFY(client.connected());
    QVERIFY(client.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
    // The address is added as one more line of the interface part, with /32 so that it covers just
    // itself.
    const QJsonObject answer = client.op("start", startBody("Address = " + address + "/32\n"));
    if (!refusal.isEmpty()) {
        QCOMPARE(answer.value("ok").toBool(true), false);
        QCOMPARE(answer.value("code").toString(), QString("config-refused"));
        QVERIFY2(answer.value("error").toString().contains(refusal),
                 qPrintable(answer.value("error").toString()));
        QVERIFY(!tunnelInterfaceExists());
        // The address still leads where it led before: away from this machine for the public
        // one, to the machine's own interface for the local one.
        QCOMPARE(connectionLandsHere(), landedBefore);
    } else {
        QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
        QVERIFY(tunnelInterfaceExists());
        QVERIFY(client.op("stop").value("ok").toBool());
    }
    // Holds for both outcomes: a refusal must change nothing, and an accepted tunnel must be
    // undone completely by its stop.
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestTunnelAbuseE2e::slowLookupsKeepNobodyWaiting_data() {
    QTest::addColumn<bool>("ownerStops");
    QTest::newRow("the owner stops while the name is looked up") << true;
    QTest::newRow("the look-up is given up") << false;
}

// A member's start whose server name never gets an answer: the service goes on serving the
// others meanwhile, and the start ends without leaving anything.
void TestTunnelAbuseE2e::slowLookupsKeepNobodyWaiting() {
    QFETCH(bool, ownerStops);
    const QString baseline = networkSnapshot();
    {
        // The inner block ends the clients, the resolver file and the name server, in that order,
        // before the snapshot is compared. The name server is made first so that it already
        // listens when resolv.conf begins to name it.
        DnsResponder names;
        QVERIFY(names.listening());
        names.stayQuietAbout("silent.zelmora.test");
        ResolverOnLoopback resolver;
        Client mine(tunneld->socketPath(), owner);
        Client theirs(tunneld->socketPath(), other);
        QVERIFY(mine.connected() && theirs.connected());
        QVERIFY(mine.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
        QJsonObject body = startBody();
        // Only the configuration gets the silent name. The port 51820 is written out because the
        // whole endpoint is replaced.
        body.insert("config", body.value("config").toString().replace(
                                  NetnsTopology::serverEndpoint(), "silent.zelmora.test:51820"));
        body.insert("op", "start");
        // Sent without waiting, since the answer is expected only once the look-up has ended.
        const int start = mine.send(body);
        // A query seen by the name server proves that the look-up is under way, so what follows
        // really happens during it.
        QVERIFY(QTest::qWaitFor([&] { return names.queriesFor("silent.zelmora.test") > 0; }));

        // Another member is answered while the look-up goes on: the start is not theirs to stop.
        const QJsonObject refused = theirs.op("stop");
        QCOMPARE(refused.value("code").toString(), QString("not-owner"));
        // The refusal above has been received by now. An answer to the start at this point would
        // mean that the two requests had been handled one after the other.
        QVERIFY2(!mine.answered(start), "the other member waited for the look-up");
        QCOMPARE(theirs.op("stage").value("stage").toString(), QString("disconnected"));
        QVERIFY(!mine.answered(start));

        if (ownerStops) {
            QVERIFY(mine.op("stop").value("ok").toBool());
            // One second only: the stop has to end the pending start itself, rather than leave it
            // until the look-up runs out.
            const QJsonObject started = mine.answerTo(start, 1000);
            QCOMPARE(started.value("ok").toBool(true), false);
            QVERIFY2(
                started.value("error").toString().contains("stopped before the tunnel came up"),
                qPrintable(started.value("error").toString()));
        } else {
            // Uses the default limit of 30 s, which leaves the service time to give the look-up up
            // by itself.
            const QJsonObject started = mine.answerTo(start);
            QCOMPARE(started.value("ok").toBool(true), false);
            QVERIFY2(started.value("error").toString().contains(
                         "no answer to the look-up of the server silent.zelmora.test"),
                     qPrintable(started.value("error").toString()));
        }
        QCOMPARE(mine.op("stage").value("stage").toString(), QString("disconnected"));
        QVERIFY(!tunnelInterfaceExists());
        // The name was never resolved, so the attempt must not have got as far as reporting a
        // connection in progress.
        QVERIFY2(!mine.stages().contains("connecting"), qPrintable(mine.stages().join(',')));
    }
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestTunnelAbuseE2e::abandonedAttemptIsSettledByTheService_data() {
    QTest::addColumn<bool>("serverAnswers");
    QTest::addColumn<bool>("afterAFullTunnel"); // a switch away from one whose server answered
    QTest::addColumn<QString>("settled");       // the stage the service settles the attempt in
    QTest::newRow("first connect, no answer") << false << false << "disconnected";
    QTest::newRow("first connect, the server answers") << true << false << "connected";
    // Where a full tunnel was up before, the failed switch must not fall back to open traffic, so
    // the expected stage is "blocked" and not "disconnected".
    QTest::newRow("switch, no answer") << false << true << "blocked";
}

// The owner's client quits while its attempt is still waiting for the server's first answer.
void TestTunnelAbuseE2e::abandonedAttemptIsSettledByTheService() {
    QFETCH(bool, serverAnswers);
    QFETCH(bool, afterAFullTunnel);
    QFETCH(QString, settled);
    const QString baseline = networkSnapshot();
    LeakProbe probe;
    QVERIFY(probe.installed());
    // Root watches from a connection of its own, which outlives the owner's and so still receives
    // the stages after the owner has quit.
    Client root(tunneld->socketPath(), {});
    QVERIFY(root.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
    // Never added to the server, so handshakes made with this pair get no answer.
    const WireGuardKeyPair unknown = WireGuardKeyPair::generate();
    const auto fullTunnel = [&](const WireGuardKeyPair& pair) {
        return QJsonObject{{"config", NetnsTopology::clientConfig(pair, "0.0.0.0/0, ::/0")}};
    };
    quint32 mark = 0;
    qsizetype seen = 0;
    {
        Client mine(tunneld->socketPath(), owner);
        QVERIFY(mine.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
        if (afterAFullTunnel) {
            QVERIFY(mine.op("start", fullTunnel(keys)).value("ok").toBool());
            // Lives only for this block: it brings about the handshake of the first tunnel and
            // stops before the switch.
            Traffic traffic;
            QVERIFY(QTest::qWaitFor([&] { return root.stages().contains("connected"); }, 15000));
            // Read while the first tunnel is up; by the time the probe needs it the interface is
            // gone.
            mark = engineMark();
        }
        // The attempt's stages start here; the server may answer before its client has quit.
        seen = root.stages().size();
        const QJsonObject started = mine.op("start", fullTunnel(serverAnswers ? keys : unknown));
        QVERIFY2(started.value("ok").toBool(), qPrintable(started.value("error").toString()));
        // The start has been answered by now, but an accepted start does not yet mean that the
        // server replied. The service has to settle the rest without its client.
        mine.close();
    }
    // The latest stage since the attempt began, or empty text while there is none.
    const auto settledStage = [&] {
        const QStringList stages = root.stages().mid(seen);
        return stages.isEmpty() ? QString() : stages.last();
    };
    {
        Traffic traffic;
        // The traffic gives WireGuard a reason to shake hands. The limit of 40 s leaves room for
        // the service to run through its own wait first.
        QVERIFY2(QTest::qWaitFor([&] { return settledStage() == settled; }, 40000),
                 qPrintable(root.stages().join(',')));
        if (serverAnswers) // and stays up once the wait is over
            QTest::qWait(17000);
    }
    QCOMPARE(root.op("stage").value("stage").toString(), settled);
    // Only an answered attempt keeps its interface. In the blocked case it is gone, and the block
    // has to hold without it.
    QCOMPARE(tunnelInterfaceExists(), serverAnswers);
    if (settled == u"blocked") {
        // Starts the counts over, so that only the packets sent by the next call are judged.
        probe.reset();
        QVERIFY(probe.sendAll(mark));
        const QMap<QString, qint64> counts = probe.counts();
        QVERIFY2(LeakProbe::directLeaks(counts) == 0, qPrintable(LeakProbe::describe(counts)));
    }
    // Also lifts the block of the last row, which the snapshot comparison below then confirms.
    QVERIFY(root.op("stop").value("ok").toBool());
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestTunnelAbuseE2e::peerThatNeverReadsIsDropped() {
    const ProcessFigures before = figuresOf(tunneld->processId());
    const int flooder = rawConnect(tunneld->socketPath(), owner);
    QVERIFY(flooder >= 0);
    // Requests pipelined as fast as the service takes them; the answers are never read.
    QByteArray requests;
    // Each request is 22 bytes with its line break, so one tick offers 44,000 bytes. The repeated
    // id does no harm, because nobody reads the answers.
    for (int i = 0; i < 2000; ++i)
        requests += R"({"id":1,"op":"stage"})"
                    "\n";
    bool dropped = false;
    QTimer flood;
    connect(&flood, &QTimer::timeout, [&] {
        // Must not block, or the event loop that serves the other member would stand still.
        // MSG_NOSIGNAL turns a closed connection into an error code instead of a signal that would
        // end the test.
        const ssize_t sent = ::send(flooder, requests.constData(), size_t(requests.size()),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        // EAGAIN only says that the socket is full for now. Another error means that the service
        // has ended the connection.
        if (sent < 0 && errno != EAGAIN)
            dropped = true;
    });
    // An interval of 0 fires on each pass of the event loop, so the flood goes on inside the waits
    // of the calls below.
    flood.start(0);

    // Meanwhile another member connects, brings a tunnel up and takes it down.
    Client member(tunneld->socketPath(), other);
    QVERIFY(member.connected());
    QVERIFY(startTunnel(member));
    QVERIFY(tunnelInterfaceExists());
    QVERIFY(member.op("stop").value("ok").toBool());
    QVERIFY(!tunnelInterfaceExists());

    QVERIFY(QTest::qWaitFor([&] { return dropped; }, 30000));
    flood.stop();
    ::close(flooder);
    const ProcessFigures after = figuresOf(tunneld->processId());
    qInfo("service resident memory %lld KiB before, %lld KiB after the flood", before.residentKiB,
          after.residentKiB);
    // The limit is 32 MiB of growth, here in KiB: 32 * 1024 = 32768.
    QVERIFY2(after.residentKiB - before.residentKiB < 32 * 1024,
             qPrintable(QString::number(after.residentKiB - before.residentKiB)));
}

void TestTunnelAbuseE2e::oneUserHoldsAFewConnections() {
    QList<int> connections;
    // The connections are all opened before the first answer is read, so they are held at the same
    // time and the limit per user applies.
    for (int i = 0; i < 40; ++i) {
        const int fd = rawConnect(tunneld->socketPath(), owner);
        QVERIFY(fd >= 0);
        connections.append(fd);
    }
    int admitted = 0;
    int turnedAway = 0;
    for (const int fd : std::as_const(connections)) {
        const QByteArray request = R"({"id":1,"op":"stage"})"
                                   "\n";
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        // An admitted connection answers the request; a refused one brings the refusal as its
        // first line, whatever was sent. The two counts checked below add up to the 40
        // connections, so no peer may be left without either.
        const QJsonObject answer = QJsonDocument::fromJson(firstLine(fd)).object();
        if (answer.value("ok").toBool())
            ++admitted;
        else if (answer.value("error").toString().contains("too many connections"))
            ++turnedAway;
    }
    QCOMPARE(admitted, 4);
    QCOMPARE(turnedAway, 36);
    // The user's own limit keeps neither root nor another member out.
    Client root(tunneld->socketPath(), {});
    // Both are checked while the 40 descriptors are still open, so the owner's limit is in force
    // at that moment.
    QVERIFY(root.connected());
    QCOMPARE(root.op("stage").value("ok").toBool(), true);
    Client member(tunneld->socketPath(), other);
    QVERIFY(member.connected());
    QCOMPARE(member.op("stage").value("ok").toBool(), true);
    for (const int fd : std::as_const(connections))
        ::close(fd);
}

void TestTunnelAbuseE2e::turnedAwayFloodsStayBounded() {
    // The member holds all the connections it may have; every further one is turned away.
    QList<int> held;
    for (int i = 0; i < 4; ++i) {
        held.append(rawConnect(tunneld->socketPath(), owner));
        const QByteArray request = "{\"id\":1,\"op\":\"stage\"}\n";
        ::send(held.last(), request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        // Only an answer shows that the connection was admitted, since connect() also succeeds for
        // one that is turned away.
        QVERIFY(firstLine(held.last()).contains("\"ok\":true"));
    }
    const ProcessFigures before = figuresOf(tunneld->processId());
    ProcessFigures most = before;
    const QByteArray megabyte(1024 * 1024, 'x');
    int refusalsRead = 0;
    constexpr int batches = 10;
    constexpr int perBatch = 200;
    // Ten batches of 200 make 2000 refused connections. Within a batch they stay open together,
    // which is what would pile up in the service.
    for (int batch = 0; batch < batches; ++batch) {
        QList<int> open;
        for (int i = 0; i < perBatch; ++i) {
            const int fd = rawConnect(tunneld->socketPath(), owner);
            QVERIFY(fd >= 0);
            open.append(fd);
        }
        // Each writes its megabyte, for as long as the connection lets it.
        for (const int fd : std::as_const(open)) {
            qsizetype written = 0;
            pollfd watch{fd, POLLOUT, 0};
            // Ends when the megabyte is written, when there is no room for 2 s, or when the
            // service has closed the connection. If the service kept what it is sent, one batch
            // alone would cost it up to 200 MiB.
            while (written < megabyte.size() && ::poll(&watch, 1, 2000) > 0) {
                const ssize_t sent = ::send(fd, megabyte.constData() + written,
                                            size_t(megabyte.size() - written), MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                written += sent;
            }
        }
        // Measured before the batch is closed, while its load on the service is at its height.
        const ProcessFigures now = figuresOf(tunneld->processId());
        most.residentKiB = std::max(most.residentKiB, now.residentKiB);
        most.descriptors = std::max(most.descriptors, now.descriptors);
        for (const int fd : std::as_const(open)) {
            // Not required of each peer: the test only asks that some refusals could be read, as a
            // connection may end before its line is fetched.
            if (firstLine(fd).contains("too many connections"))
                ++refusalsRead;
            ::close(fd);
        }
    }
    qInfo("service: %lld KiB and %lld descriptors before, at most %lld KiB and %lld descriptors "
          "during %d turned-away connections",
          before.residentKiB, qint64(before.descriptors), most.residentKiB,
          qint64(most.descriptors), batches * perBatch);
    // Far below the 200 open at once, so the service cannot pass while holding a descriptor for
    // each refused peer.
    QVERIFY2(most.descriptors < before.descriptors + 50,
             qPrintable(QString::number(most.descriptors)));
    QVERIFY2(most.residentKiB - before.residentKiB < 32 * 1024,
             qPrintable(QString::number(most.residentKiB - before.residentKiB)));
    // The peers were told why, and the service still serves the others.
    QVERIFY(refusalsRead > 0);
    Client member(tunneld->socketPath(), other);
    QVERIFY(member.connected());
    QCOMPARE(member.op("stage").value("ok").toBool(), true);
    for (const int fd : std::as_const(held))
        ::close(fd);
}

// Two clients stay equally quiet and differ only in the initialize request. The one that sent it
// must be kept, the other dropped.
void TestTunnelAbuseE2e::idleClientsAreDropped() {
    Client idle(tunneld->socketPath(), owner);
    Client listening(tunneld->socketPath(), other);
    QVERIFY(idle.connected() && listening.connected());
    QVERIFY(listening.op("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool());
    // The service runs with an idle time of one second here.
    QVERIFY(idle.closedByService());
    // By now the initialized client has been silent for about as long as the dropped one, and it
    // must still get an answer.
    QVERIFY(listening.connected());
    QCOMPARE(listening.op("stage").value("ok").toBool(), true);
}

int main(int argc, char* argv[]) {
    // The local sockets, the timers and qWaitFor need an event loop, so the application object has
    // to exist before the tests run.
    QCoreApplication app(argc, argv);
    TestTunnelAbuseE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tunnel_abuse_e2e.moc"
