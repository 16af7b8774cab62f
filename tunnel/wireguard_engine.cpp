#include "wireguard_engine.h"

#include "command_runner.h"
#include "tunnel_error.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWireGuardEngine, "WireGuardEngine")

namespace {

constexpr int startTimeoutMs = 5000;
constexpr int endTimeoutMs = 3000;
const QString userspaceTool = QStringLiteral("wireguard-go");

QString uapiSocket(const QString& interfaceName) {
    return QStringLiteral("/run/wireguard/%1.sock").arg(interfaceName);
}

// True when something accepts connections on the control socket: the file alone may be left
// over from the engine before.
bool uapiAnswers(const QString& interfaceName) {
    const QByteArray path = QFile::encodeName(uapiSocket(interfaceName));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// The pid of an adopted engine may have been reused, and a name is easy to take: only a
// wireguard-go program that serves this interface counts.
bool isOurEngine(qint64 pid, const QString& interfaceName) {
    if (procFile(pid, "comm").trimmed() != userspaceTool.toLatin1())
        return false;
    const QString executable =
        QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).section(u' ', 0, 0);
    if (executable.section(u'/', -1) != userspaceTool)
        return false;
    const QList<QByteArray> arguments = procFile(pid, "cmdline").split('\0');
    return arguments.size() > 1 && arguments.mid(1).contains(interfaceName.toLatin1());
}

} // namespace

WireGuardEngine::WireGuardEngine(QString name, QObject* parent)
    : QObject(parent), interfaceName(std::move(name)) {}

WireGuardEngine::~WireGuardEngine() {
    unwatchAdopted();
    // A running child is left alone: the tunnel outlives the service object only on purpose.
    if (child) {
        child->disconnect(this);
        child->setParent(nullptr);
    }
}

QString WireGuardEngine::missingTools() {
    QStringList missing;
    for (const char* tool : {"ip", "wg"})
        if (CommandRunner::locate(tool).isEmpty())
            missing.append(tool);
    if (kernelRefused && CommandRunner::locate(userspaceTool).isEmpty())
        missing.append(userspaceTool);
    return missing.join(QStringLiteral(", "));
}

QString WireGuardEngine::kindName(Kind kind) {
    return kind == Kind::Kernel ? QStringLiteral("kernel") : QStringLiteral("wireguard-go");
}

bool WireGuardEngine::interfaceExists() const {
    return if_nametoindex(interfaceName.toLatin1().constData()) != 0;
}

void WireGuardEngine::start() {
    unwatchAdopted();
    destroying = false;
    ready = false;
    if (!kernelRefused) {
        const CommandResult result = CommandRunner::run(
            QStringLiteral("ip"),
            {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("dev"), interfaceName,
             QStringLiteral("type"), QStringLiteral("wireguard")});
        if (result.ok()) {
            engineKind = Kind::Kernel;
            pid = 0;
            qCInfo(lcWireGuardEngine).noquote() << "✅ kernel WireGuard interface" << interfaceName;
            return;
        }
        // Only a kernel without WireGuard sends the service to wireguard-go for good; any other
        // failure (a name taken, a busy moment) is this attempt's alone.
        const bool noKernelModule = result.standardError.contains("Unknown device type") ||
                                    result.standardError.contains("Operation not supported");
        if (!noKernelModule)
            throw TunnelError(QStringLiteral("could not create the interface %1 (%2)")
                                  .arg(interfaceName, result.describe(QStringLiteral("ip"))),
                              TunnelFailure::Engine);
        kernelRefused = true;
        qCInfo(lcWireGuardEngine).noquote()
            << "⚠️ kernel WireGuard unavailable, using wireguard-go:" << result.describe("ip");
    }
    startUserspace();
}

void WireGuardEngine::startUserspace() {
    const QString program = CommandRunner::locate(userspaceTool);
    if (program.isEmpty())
        throw TunnelError(QStringLiteral("no WireGuard engine: the kernel has no WireGuard and "
                                         "wireguard-go is not installed"),
                          TunnelFailure::Engine);
    auto* process = new QProcess(this);
    // The child writes straight to our standard streams: a pipe to us would break when the
    // service dies and take the tunnel with it.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const QStringList engine{program, QStringLiteral("-f"), interfaceName};
    // Under systemd the engine gets a scope of its own, outside the service's control group, so
    // that stopping or restarting the unit leaves it alone; systemd-run becomes the engine
    // (same process), so the child and its pid stay what they were.
    const QString scopeTool = CommandRunner::locate(QStringLiteral("systemd-run"));
    if (qEnvironmentVariableIsSet("INVOCATION_ID") &&
        QFile::exists(QStringLiteral("/run/systemd/system")) && !scopeTool.isEmpty())
        process->start(scopeTool,
                       QStringList{QStringLiteral("--scope"), QStringLiteral("--quiet"),
                                   QStringLiteral("--collect"),
                                   QStringLiteral("--description=Zelmora VPN WireGuard engine"),
                                   QStringLiteral("--")} +
                           engine);
    else
        process->start(program, engine.mid(1));
    if (!process->waitForStarted(startTimeoutMs)) {
        delete process;
        throw TunnelError(QStringLiteral("could not start wireguard-go"), TunnelFailure::Engine);
    }
    child = process;
    engineKind = Kind::Userspace;
    pid = process->processId();
    connect(process, &QProcess::finished, this, [this, process](int code) {
        qCWarning(lcWireGuardEngine).noquote() << "⏹️ wireguard-go ended with code" << code;
        process->deleteLater();
        if (process != child)
            return; // an earlier start that gave up
        pid = 0;
        if (!destroying && ready)
            emit lost();
    });
}

void WireGuardEngine::waitUntilReady() {
    if (engineKind == Kind::Kernel) {
        ready = true;
        return;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    bool restarted = false;
    while (!(interfaceExists() && uapiAnswers(interfaceName))) {
        const bool ended = !child || child->state() == QProcess::NotRunning;
        // Right after the engine before it, wireguard-go now and then loses the race for its
        // control socket and gives up: one more start settles it.
        if (ended && !restarted && !deadline.hasExpired()) {
            qCWarning(lcWireGuardEngine).noquote()
                << "⚠️ wireguard-go ended while starting; starting it once more";
            restarted = true;
            startUserspace();
            continue;
        }
        if (ended || deadline.hasExpired())
            throw TunnelError(QStringLiteral("wireguard-go did not bring up %1").arg(interfaceName),
                              TunnelFailure::Engine);
        child->waitForFinished(1);
    }
    ready = true;
    qCInfo(lcWireGuardEngine).noquote()
        << "✅ wireguard-go started for" << interfaceName << "pid" << pid;
}

void WireGuardEngine::adopt(Kind kind, qint64 userspacePid) {
    destroying = false;
    ready = true;
    engineKind = kind;
    pid = kind == Kind::Userspace ? userspacePid : 0;
    watchAdopted();
}

void WireGuardEngine::watchAdopted() {
    unwatchAdopted();
    if (engineKind != Kind::Userspace || !userspaceRunning())
        return;
    // A pidfd becomes readable when the process ends, also when it is not our child.
    adoptedDescriptor = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (adoptedDescriptor < 0) {
        qCWarning(lcWireGuardEngine)
            << "⚠️ cannot watch the adopted wireguard-go:" << std::strerror(errno);
        return;
    }
    adoptedWatch = std::make_unique<QSocketNotifier>(adoptedDescriptor, QSocketNotifier::Read);
    connect(adoptedWatch.get(), &QSocketNotifier::activated, this, [this] {
        qCWarning(lcWireGuardEngine) << "⏹️ the adopted wireguard-go ended";
        unwatchAdopted();
        pid = 0;
        if (!destroying && ready)
            emit lost();
    });
}

void WireGuardEngine::unwatchAdopted() {
    adoptedWatch.reset();
    if (adoptedDescriptor >= 0)
        ::close(adoptedDescriptor);
    adoptedDescriptor = -1;
}

bool WireGuardEngine::userspaceRunning() const {
    if (child)
        return child->state() != QProcess::NotRunning;
    if (pid <= 0)
        return false;
    return isOurEngine(pid, interfaceName);
}

void WireGuardEngine::destroy() {
    destroying = true;
    unwatchAdopted();
    if (interfaceExists()) {
        const CommandResult result =
            CommandRunner::run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"),
                                                      QStringLiteral("dev"), interfaceName});
        if (!result.ok() && interfaceExists())
            qCWarning(lcWireGuardEngine).noquote()
                << "❌ could not delete the interface:" << result.describe("ip");
    }
    if (engineKind == Kind::Userspace)
        waitForUserspaceEnd();
    pid = 0;
}

void WireGuardEngine::waitForUserspaceEnd() {
    const QDeadlineTimer deadline(endTimeoutMs);
    while (userspaceRunning() && !deadline.hasExpired()) {
        if (child)
            child->waitForFinished(20);
        else
            QThread::msleep(20);
    }
    if (!userspaceRunning())
        return;
    qCWarning(lcWireGuardEngine)
        << "⚠️ wireguard-go did not end with its interface; stopping it";
    if (child) {
        child->kill();
        child->waitForFinished(endTimeoutMs);
    } else {
        ::kill(pid_t(pid), SIGKILL);
    }
}
