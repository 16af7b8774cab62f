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
    : QObject(parent), _interfaceName(std::move(name)) {}

WireGuardEngine::~WireGuardEngine() {
    unwatchAdopted();
    // A running child is left alone: the tunnel outlives the service object only on purpose.
    if (_child) {
        _child->disconnect(this);
        _child->setParent(nullptr);
    }
}

QString WireGuardEngine::missingTools() {
    QStringList missing;
    for (const char* tool : {"ip", "wg"})
        if (CommandRunner::locate(tool).isEmpty())
            missing.append(tool);
    if (_kernelRefused && CommandRunner::locate(userspaceTool).isEmpty())
        missing.append(userspaceTool);
    return missing.join(QStringLiteral(", "));
}

QString WireGuardEngine::kindName(Kind kind) {
    return kind == Kind::Kernel ? QStringLiteral("kernel") : QStringLiteral("wireguard-go");
}

bool WireGuardEngine::interfaceExists() const {
    return if_nametoindex(_interfaceName.toLatin1().constData()) != 0;
}

void WireGuardEngine::start() {
    unwatchAdopted();
    _destroying = false;
    _ready = false;
    if (!_kernelRefused) {
        const CommandResult result = CommandRunner::run(
            QStringLiteral("ip"),
            {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("dev"), _interfaceName,
             QStringLiteral("type"), QStringLiteral("wireguard")});
        if (result.ok()) {
            _engineKind = Kind::Kernel;
            _pid = 0;
            qCInfo(lcWireGuardEngine).noquote() << "✅ kernel WireGuard interface" << _interfaceName;
            return;
        }
        // Only a kernel without WireGuard sends the service to wireguard-go for good; any other
        // failure (a name taken, a busy moment) is this attempt's alone.
        const bool noKernelModule = result.standardError.contains("Unknown device type") ||
                                    result.standardError.contains("Operation not supported");
        if (!noKernelModule)
            throw TunnelError(QStringLiteral("could not create the interface %1 (%2)")
                                  .arg(_interfaceName, result.describe(QStringLiteral("ip"))),
                              TunnelFailure::Engine);
        _kernelRefused = true;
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
    const QStringList engine{program, QStringLiteral("-f"), _interfaceName};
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
    _child = process;
    _engineKind = Kind::Userspace;
    _pid = process->processId();
    connect(process, &QProcess::finished, this, [this, process](int code) {
        qCWarning(lcWireGuardEngine).noquote() << "⏹️ wireguard-go ended with code" << code;
        process->deleteLater();
        if (process != _child)
            return; // an earlier start that gave up
        _pid = 0;
        if (!_destroying && _ready)
            emit lost();
    });
}

void WireGuardEngine::waitUntilReady() {
    if (_engineKind == Kind::Kernel) {
        _ready = true;
        return;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    bool restarted = false;
    while (!(interfaceExists() && uapiAnswers(_interfaceName))) {
        const bool ended = !_child || _child->state() == QProcess::NotRunning;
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
            throw TunnelError(
                QStringLiteral("wireguard-go did not bring up %1").arg(_interfaceName),
                TunnelFailure::Engine);
        _child->waitForFinished(1);
    }
    _ready = true;
    qCInfo(lcWireGuardEngine).noquote()
        << "✅ wireguard-go started for" << _interfaceName << "pid" << _pid;
}

void WireGuardEngine::adopt(Kind kind, qint64 userspacePid) {
    _destroying = false;
    _ready = true;
    _engineKind = kind;
    _pid = kind == Kind::Userspace ? userspacePid : 0;
    watchAdopted();
}

void WireGuardEngine::watchAdopted() {
    unwatchAdopted();
    if (_engineKind != Kind::Userspace || !userspaceRunning())
        return;
    // A pidfd becomes readable when the process ends, also when it is not our child.
    _adoptedDescriptor = int(::syscall(SYS_pidfd_open, pid_t(_pid), 0));
    if (_adoptedDescriptor < 0) {
        qCWarning(lcWireGuardEngine)
            << "⚠️ cannot watch the adopted wireguard-go:" << std::strerror(errno);
        return;
    }
    _adoptedWatch = std::make_unique<QSocketNotifier>(_adoptedDescriptor, QSocketNotifier::Read);
    connect(_adoptedWatch.get(), &QSocketNotifier::activated, this, [this] {
        qCWarning(lcWireGuardEngine) << "⏹️ the adopted wireguard-go ended";
        unwatchAdopted();
        _pid = 0;
        if (!_destroying && _ready)
            emit lost();
    });
}

void WireGuardEngine::unwatchAdopted() {
    _adoptedWatch.reset();
    if (_adoptedDescriptor >= 0)
        ::close(_adoptedDescriptor);
    _adoptedDescriptor = -1;
}

bool WireGuardEngine::userspaceRunning() const {
    if (_child)
        return _child->state() != QProcess::NotRunning;
    if (_pid <= 0)
        return false;
    return isOurEngine(_pid, _interfaceName);
}

void WireGuardEngine::destroy() {
    _destroying = true;
    unwatchAdopted();
    if (interfaceExists()) {
        const CommandResult result =
            CommandRunner::run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"),
                                                      QStringLiteral("dev"), _interfaceName});
        if (!result.ok() && interfaceExists())
            qCWarning(lcWireGuardEngine).noquote()
                << "❌ could not delete the interface:" << result.describe("ip");
    }
    if (_engineKind == Kind::Userspace)
        waitForUserspaceEnd();
    _pid = 0;
}

void WireGuardEngine::waitForUserspaceEnd() {
    const QDeadlineTimer deadline(endTimeoutMs);
    while (userspaceRunning() && !deadline.hasExpired()) {
        if (_child)
            _child->waitForFinished(20);
        else
            QThread::msleep(20);
    }
    if (!userspaceRunning())
        return;
    qCWarning(lcWireGuardEngine)
        << "⚠️ wireguard-go did not end with its interface; stopping it";
    if (_child) {
        _child->kill();
        _child->waitForFinished(endTimeoutMs);
    } else {
        ::kill(pid_t(_pid), SIGKILL);
    }
}
