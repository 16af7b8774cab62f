/*
 * Starts one PostgreSQL cluster per process and hands out a new database on each successful call.
 * createDatabase goes to a function-local static Server, whose start() runs initdb and postgres on
 * the first call and returns at once when the server is up. The server's own programs pass through
 * _prepare, which sets their user and their death signal, while pg_isready and createdb pass
 * through run() as the current user. Nothing here locks, so calls must come from one thread at a
 * time.
 */
#include "test_postgresql.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Applies to each wait separately (initdb, the launch, the readiness loop, each client program),
// so a slow start may take longer than this in total.
constexpr int kTimeoutMs = 60000;

// The newest PostgreSQL installed from Debian's packages.
QString serverBinDir() {
    const QDir versions("/usr/lib/postgresql");
    const QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const QString bin = versions.filePath(*it + "/bin");
        // A version folder counts only with both programs in it: when 16 lacks initdb and 15 has
        // both, the walk passes over 16 and returns the bin folder of 15.
        if (QFileInfo::exists(bin + "/initdb") && QFileInfo::exists(bin + "/postgres"))
            return bin;
    }
    return {};
}

class Server {
public:
    ~Server() {
        if (_server.state() != QProcess::NotRunning) {
            ::kill(pid_t(_server.processId()), SIGQUIT); // immediate shutdown
            if (!_server.waitForFinished(10000))
                _server.kill();
        }
    }

    bool start(QString& error) {
        if (_running)
            return true;
        // A failed start is final for the process: later calls get the same text at once instead
        // of waiting through another initdb.
        if (!_failure.isEmpty()) {
            error = _failure;
            return false;
        }
        _bin = serverBinDir();
        if (_bin.isEmpty())
            return fail("PostgreSQL is not installed (Debian package postgresql)", error);
        if (!_dir.isValid())
            return fail("cannot make a temporary folder", error);
        _data = _dir.filePath("data");
        _socketDir = _dir.path();
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user)
                return fail("running as root needs the postgres system user", error);
            _uid = user->pw_uid;
            _gid = user->pw_gid;
            // QTemporaryDir creates the folder for its owner alone, so without the new owner the
            // postgres user could neither enter it nor create the data folder.
            if (chown(QFile::encodeName(_dir.path()).constData(), _uid, _gid) != 0)
                return fail("cannot hand the temporary folder to postgres", error);
        }
        QProcess initdb;
        _prepare(initdb);
        // The role made here is the cluster's superuser, and trust lets the later client programs
        // connect as it without a password.
        initdb.start(_bin + "/initdb",
                     {"-D", _data, "-U", "zelmora", "--auth=trust", "-E", "UTF8", "--no-sync"});
        if (!initdb.waitForFinished(kTimeoutMs) || initdb.exitCode() != 0)
            return fail("initdb failed: " + QString::fromLocal8Bit(initdb.readAll()), error);

        // The server is this process's child and dies with it, even after a crash. Its log goes
        // to a file: nobody reads a pipe while the tests run.
        _prepare(_server);
        _server.setStandardOutputFile(_dir.filePath("server.log"));
        // An empty listen_addresses turns TCP off. Without fsync a power cut could damage the
        // data, which is acceptable as the folder is thrown away.
        _server.start(_bin + "/postgres", {"-D", _data, "-k", _socketDir, "-c",
                                           "listen_addresses=", "-c", "fsync=off"});
        // Started means only that the process runs; connections are accepted later, hence the
        // pg_isready loop below.
        if (!_server.waitForStarted(kTimeoutMs))
            return fail("postgres did not start: " + _server.errorString(), error);
        QDeadlineTimer deadline(kTimeoutMs);
        while (!run(_bin + "/pg_isready", {"-q", "-h", _socketDir, "-U", "zelmora"})) {
            if (deadline.hasExpired() || _server.state() == QProcess::NotRunning)
                return fail("postgres did not become ready: " + serverLog(), error);
            QThread::msleep(100);
        }
        _running = true;
        return true;
    }

    QString createDatabase(QString& error) {
        if (!start(error))
            return {};
        // The number is used up even when createdb fails: after a failed zb_1 the next call tries
        // zb_2. That failure is not kept in _failure, so the next call does try again.
        const QString name = QStringLiteral("zb_%1").arg(++_count);
        QString output;
        if (!run(_bin + "/createdb", {"-h", _socketDir, "-U", "zelmora", name}, &output)) {
            error = "createdb failed: " + output;
            return {};
        }
        return QStringLiteral("postgresql://zelmora@/%1?host=%2").arg(name, _socketDir);
    }

private:
    bool fail(const QString& text, QString& error) {
        _failure = text;
        error = text;
        return false;
    }

    QString serverLog() const {
        QFile log(_dir.filePath("server.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000))
                                             : QString();
    }

    // Under root the server's programs run as the postgres user; each gets the quit signal
    // when this process ends.
    void _prepare(QProcess& process) const {
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The test's current folder may be closed to the postgres user.
        process.setWorkingDirectory(_dir.path());
        const uid_t uid = _uid;
        const gid_t gid = _gid;
        process.setChildProcessModifier([uid, gid] {
            // This runs in the child before exec. Groups go first and the user last, because after
            // setuid the process may no longer change its groups. _exit skips the exit handlers
            // copied from the parent.
            if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                _exit(127);
            // Must follow setuid, since the kernel clears this setting when the user changes. The
            // signal comes when the thread that started the child ends, so the first
            // createDatabase call belongs on a thread that outlives the tests.
            prctl(PR_SET_PDEATHSIG, SIGQUIT);
        });
    }

    // A client program (as this process's user); true when it exits with 0.
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool finished = process.waitForFinished(kTimeoutMs);
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Outside $TMPDIR: the test's own temporary folder is private to root.
    QTemporaryDir _dir{"/tmp/zelmora-pg-XXXXXX"};
    QString _bin;
    QString _data;
    QString _socketDir;
    uid_t _uid = 0; // the server's user when this process is root, else 0
    gid_t _gid = 0;
    // Declared after _dir and so destroyed before it: the process is gone by the time the folder
    // is removed.
    QProcess _server;
    QString _failure;
    int _count = 0;
    bool _running = false;
};

Server& server() {
    static Server instance;
    return instance;
}
} // namespace

QString TestPostgresql::createDatabase(QString& error) {
    return server().createDatabase(error);
}
