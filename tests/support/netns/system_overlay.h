#pragma once

#include <QString>
#include <QStringList>

// Writable layers over /usr and /etc for the current mount namespace only (a test under
// tests/support/netns/with_topology has one of its own): programs started afterwards see tools
// and configuration files added here, the machine's folders stay untouched. Everything is
// unmounted when the object goes.
class SystemOverlay {
public:
    explicit SystemOverlay(const QString& workDir);
    ~SystemOverlay();
    SystemOverlay(const SystemOverlay&) = delete;
    SystemOverlay& operator=(const SystemOverlay&) = delete;

    bool mounted() const { return !mountPoints.isEmpty() && failure.isEmpty(); }
    QString error() const { return failure; }

    // Writes a file (through the overlay) with the given mode, making its folders.
    bool writeFile(const QString& path, const QByteArray& content, int mode = 0644);
    // Extracts a Debian package's files over the system folders ("/sbin" is "/usr/sbin" and so
    // on, as on a merged-/usr system).
    bool install(const QString& debPath);
    // Mounts a private tmpfs on a folder that exists (e.g. /run/systemd), hiding what is there.
    bool hideFolder(const QString& path);

private:
    bool mountOver(const QString& target);

    QString root;
    QStringList mountPoints;
    QString failure;
};
