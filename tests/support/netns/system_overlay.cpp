/*
 * Mounts overlays on /usr and /etc, keeping their writable layers on a tmpfs, and places files
 * through them. Mounts that succeed are appended to mountPoints, and the destructor walks that
 * list backwards. A failed mount in the constructor sets failure and skips the rest. writeFile and
 * install do not check this themselves, so mounted() must be true before they are used on system
 * paths.
 */
#include "netns/system_overlay.h"

#include "netns/netns_topology.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

SystemOverlay::SystemOverlay(const QString& workDir) : root(workDir + "/overlay") {
    QDir().mkpath(root);
    // The layers live on a tmpfs: an overlay needs an upper folder that supports it.
    const ToolResult layers =
        runTool("mount", {"-t", "tmpfs", "-o", "mode=0755", "zelmora-overlay", root});
    if (!layers.ok()) {
        failure = "tmpfs: " + QString::fromUtf8(layers.error);
        return;
    }
    // Recorded first so that it is unmounted last: the overlays keep their layers on it.
    mountPoints.append(root);
    for (const QString& target : {QString("/usr"), QString("/etc")})
        if (!mountOver(target))
            return;
}

SystemOverlay::~SystemOverlay() {
    // A lazy unmount detaches the folder even while a program still uses files below it.
    for (auto it = mountPoints.crbegin(); it != mountPoints.crend(); ++it)
        runTool("umount", {"--lazy", *it});
}

bool SystemOverlay::mountOver(const QString& target) {
    const QString name = QFileInfo(target).fileName();
    const QString upper = root + "/" + name + "-upper";
    const QString work = root + "/" + name + "-work";
    // An overlay needs its upper and work folders on the same filesystem. For "/usr" they are
    // usr-upper and usr-work under root.
    QDir().mkpath(upper);
    QDir().mkpath(work);
    const ToolResult result = runTool(
        "mount", {"-t", "overlay", "zelmora-" + name, "-o",
                  "lowerdir=" + target + ",upperdir=" + upper + ",workdir=" + work, target});
    if (!result.ok()) {
        failure = "overlay on " + target + ": " + QString::fromUtf8(result.error);
        return false;
    }
    mountPoints.append(target);
    return true;
}

bool SystemOverlay::writeFile(const QString& path, const QByteArray& content, int mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Starting from a new file means a symbolic link at this path is replaced, not written
    // through.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // Sets the mode explicitly, because the mode at creation depends on the umask.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool SystemOverlay::install(const QString& debPath) {
    const QString unpacked = root + "/unpacked";
    QDir(unpacked).removeRecursively();
    if (!runTool("dpkg-deb", {"-x", debPath, unpacked}).ok())
        return false;
    QDirIterator files(unpacked, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        // Cutting off the unpack folder leaves an absolute path: "<root>/unpacked/sbin/tool"
        // becomes "/sbin/tool", and the loop below turns that into "/usr/sbin/tool".
        QString to = from.mid(unpacked.size());
        for (const char* merged : {"/sbin/", "/bin/", "/lib/"})
            if (to.startsWith(merged))
                to = "/usr" + to;
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly) ||
            !writeFile(to, source.readAll(), QFileInfo(from).isExecutable() ? 0755 : 0644))
            return false;
    }
    return true;
}

bool SystemOverlay::hideFolder(const QString& path) {
    if (!runTool("mount", {"-t", "tmpfs", "-o", "mode=0755", "zelmora-hidden", path}).ok())
        return false;
    mountPoints.append(path);
    return true;
}
