#include "test_postgresql.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 60000;

// The newest PostgreSQL installed from Debian's packages.
QString serverBinDir() {
    const QDir versions("/usr/lib/postgresql");
    const QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const QString bin = versions.filePath(*it + "/bin");
        if (QFileInfo::exists(bin + "/initdb") && QFileInfo::exists(bin + "/pg_ctl"))
            return bin;
    }
    return {};
}

class Server {
public:
    ~Server() {
        if (_running)
            run(_bin + "/pg_ctl", {"stop", "-D", _data, "-m", "immediate", "-w"});
    }

    bool start(QString& error) {
        if (_running)
            return true;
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
            _runAs = "postgres";
            if (chown(QFile::encodeName(_dir.path()).constData(), user->pw_uid, user->pw_gid) != 0)
                return fail("cannot hand the temporary folder to postgres", error);
        }
        QString output;
        if (!run(_bin + "/initdb",
                 {"-D", _data, "-U", "zelmora", "--auth=trust", "-E", "UTF8", "--no-sync"},
                 &output))
            return fail("initdb failed: " + output, error);
        if (!run(_bin + "/pg_ctl",
                 {"start", "-w", "-D", _data, "-l", _dir.filePath("server.log"), "-o",
                  "-k " + _socketDir + " -c listen_addresses= -c fsync=off"},
                 &output))
            return fail("pg_ctl start failed: " + output, error);
        _running = true;
        return true;
    }

    QString createDatabase(QString& error) {
        if (!start(error))
            return {};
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

    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(_dir.path());
        if (_runAs.isEmpty())
            process.start(program, arguments);
        else
            process.start("runuser", QStringList{"-u", _runAs, "--", program} + arguments);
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
    QString _runAs;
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
