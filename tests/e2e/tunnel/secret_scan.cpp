/*
 * Polls /proc on a short timer for processes that show one of the given byte forms of a secret,
 * and compares file times to find files worth searching for the same forms. begin() records the
 * file times and starts the polling, and end() stops it after a last look. The timer fires only
 * while the caller's event loop runs. File contents are read only when fileSightings() is called,
 * against the state begin() recorded.
 */
#include "secret_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 largestScannedFile = 64 * 1024 * 1024;
}

SecretScan::SecretScan(QList<QByteArray> secretForms, QStringList scannedFolders)
    : forms(std::move(secretForms)), folders(std::move(scannedFolders)) {
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &SecretScan::checkProcesses);
}

void SecretScan::begin() {
    // Recorded before the first process check, so files written from here on count as new or
    // changed.
    before = fileStates();
    checkProcesses();
    timer.start();
}

void SecretScan::end() {
    timer.stop();
    // Covers processes started since the last timer tick.
    checkProcesses();
}

bool SecretScan::holdsSecret(const QByteArray& data) const {
    for (const QByteArray& form : forms)
        if (data.contains(form))
            return true;
    return false;
}

void SecretScan::checkProcesses() {
    ++checks;
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        // Names that aren't numbers, such as "self" or "meminfo", convert to 0 and are skipped.
        if (pid.toInt() <= 0)
            continue;
        for (const char* part : {"cmdline", "environ"}) {
            QFile file(QStringLiteral("/proc/%1/%2").arg(pid, part));
            // A process may end between the listing and the open; it is then passed over.
            if (!file.open(QIODevice::ReadOnly) || !holdsSecret(file.readAll()))
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            comm.open(QIODevice::ReadOnly);
            const QString sighting = QStringLiteral("pid %1 (%2) %3")
                                         .arg(pid, QString::fromLocal8Bit(comm.readAll().trimmed()),
                                              QString::fromLatin1(part));
            // A long-lived process is met again on later ticks but is listed once per part.
            if (!sightings.contains(sighting))
                sightings.append(sighting);
        }
    }
}

QHash<QString, QDateTime> SecretScan::fileStates() const {
    QHash<QString, QDateTime> states;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            states.insert(info.absoluteFilePath(), info.lastModified());
        }
    }
    return states;
}

QStringList SecretScan::fileSightings() const {
    QStringList found;
    const QHash<QString, QDateTime> after = fileStates();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto earlier = before.constFind(it.key());
        // Differing times in either direction count as a change, and a file absent from the
        // earlier state counts as new.
        if (earlier != before.cend() && *earlier == it.value())
            continue;
        QFile file(it.key());
        if (file.size() > largestScannedFile || !file.open(QIODevice::ReadOnly))
            continue;
        if (holdsSecret(file.readAll()))
            found.append(it.key());
    }
    return found;
}
