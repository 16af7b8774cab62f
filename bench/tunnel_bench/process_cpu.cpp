/*
 * Adds up clock ticks over a process tree from /proc, taking each process's own counters and then
 * descending into the children its threads list.
 */
#include "process_cpu.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace {

// utime, stime, cutime and cstime of /proc/<pid>/stat (fields 14-17); the name in parentheses
// may hold spaces, so the fields are counted from its closing one.
qint64 ownAndWaitedTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    // Skipping the parenthesis and the space after it puts field 3 at index 0, so field 14 is
    // index 11 and field 17 is index 14.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    qint64 ticks = 0;
    for (int field = 11; field <= 14 && field < fields.size(); ++field)
        ticks += fields[field].toLongLong();
    return ticks;
}

QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    // Each thread's children file names only the children that thread created, so all threads are
    // read.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : file.readAll().split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                children.append(id);
    }
    return children;
}

} // namespace

qint64 processTreeTicks(qint64 pid) {
    qint64 ticks = ownAndWaitedTicks(pid);
    // Waited-for children are already in the parent's cutime and cstime and no longer listed, so
    // none counts twice.
    for (const qint64 child : childrenOf(pid))
        ticks += processTreeTicks(child);
    return ticks;
}
