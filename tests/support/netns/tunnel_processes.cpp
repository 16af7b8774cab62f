/*
 * Looks up the tunnel's interface by name and finds its engines by walking /proc, comparing each
 * process's network namespace with the caller's.
 */
#include "netns/tunnel_processes.h"

#include <QDir>
#include <QFile>

#include <net/if.h>
#include <unistd.h>

bool tunnelInterfaceExists() {
    return if_nametoindex("zelmora_wg") != 0;
}

QByteArray netNamespaceOf(const QString& pid) {
    char target[128] = {};
    const ssize_t size = ::readlink(QFile::encodeName("/proc/" + pid + "/ns/net").constData(),
                                    target, sizeof(target));
    // readlink adds no terminating zero, so the length has to come from its result.
    return size > 0 ? QByteArray(target, int(size)) : QByteArray();
}

QList<pid_t> localEngines() {
    const QByteArray ownNamespace = netNamespaceOf("self");
    QList<pid_t> pids;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/" + pid + "/comm");
        // toInt() gives 0 for entries such as "self", which leaves only process numbers. comm ends
        // with a newline, hence the trimming.
        if (pid.toInt() > 0 && comm.open(QIODevice::ReadOnly) &&
            comm.readAll().trimmed() == "wireguard-go" && netNamespaceOf(pid) == ownNamespace)
            pids.append(pid_t(pid.toInt()));
    }
    return pids;
}
