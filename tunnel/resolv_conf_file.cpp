/*
 * Saves, replaces and puts back the resolver configuration at a path. read() captures what is
 * there and has to run before write(), which destroys the original; restore() later rebuilds that
 * state from the saved value. When text is written, a regular file is rewritten in place, while a
 * link or a missing file is replaced through a temporary neighbour and a rename. read() and
 * write() throw through fail(), whereas restore() reports failure by its result.
 */
#include "resolv_conf_file.h"

#include "tunnel_error.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcResolvConfFile, "ResolvConfFile")

namespace ResolvConfFile {

namespace {

// Kept in the record as Base64, which has to stay well below the record's size limit.
constexpr qint64 maxKeptSize = 16 * 1024;

// The neighbour shares the path's directory because rename() cannot cross file systems. The name
// is fixed, so callers remove a leftover before they create it.
QString asideOf(const QString& path) {
    return path + QStringLiteral(".zelmora-new");
}

[[noreturn]] void fail(const QString& message) {
    throw TunnelError(message, TunnelFailure::Dns);
}

bool renameOver(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A new file beside the path, renamed over it: readers see the old or the new one, never half.
bool replaceWithFile(const QString& path, const QByteArray& text) {
    const QString aside = asideOf(path);
    QFile::remove(aside);
    QFile file(aside);
    // NewOnly refuses a name that already exists, so a file or link that appears after the removal
    // is neither opened nor followed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    ::fchmod(file.handle(), 0644);
    // write() may only fill QFile's buffer; flush() brings out an error such as a full disk before
    // the rename replaces the old file.
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    if (written && renameOver(aside, path))
        return true;
    QFile::remove(aside);
    return false;
}

bool rewriteInPlace(const QString& path, const QByteArray& text) {
    // Truncating keeps the inode with its owner and mode. Renaming over a mount point would fail.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text) == text.size() && file.flush();
}

bool isSymlink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

// holdsOurs() compares these exact bytes, so after a change to the text it no longer recognises
// files written with the old one.
QByteArray header() {
    return "# Written by zelmora-tunneld while the VPN is connected; restored on disconnect.\n";
}

QByteArray textFor(const QList<QHostAddress>& servers, const QStringList& searchDomains) {
    QByteArray text = header();
    for (const QHostAddress& server : servers)
        text += "nameserver " + server.toString().toLatin1() + '\n';
    if (!searchDomains.isEmpty())
        text += "search " + searchDomains.join(u' ').toLatin1() + '\n';
    return text;
}

TunnelRecord::SavedResolvConf read(const QString& path) {
    using Kind = TunnelRecord::SavedResolvConf::Kind;
    TunnelRecord::SavedResolvConf saved;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        // Only ENOENT shows that nothing is there. If another failure were recorded as Absent,
        // restore() would later delete the original.
        if (errno != ENOENT)
            fail(QStringLiteral("cannot read %1").arg(path));
        saved.kind = Kind::Absent;
        return saved;
    }
    if (S_ISLNK(info.st_mode)) {
        saved.kind = Kind::Symlink;
        char target[4096];
        const ssize_t size =
            ::readlink(QFile::encodeName(path).constData(), target, sizeof(target));
        // readlink() cuts a long target without an error, so a result that fills all 4096 bytes
        // may be incomplete and is refused.
        if (size <= 0 || size >= ssize_t(sizeof(target)))
            fail(QStringLiteral("cannot read the link %1").arg(path));
        saved.target = QFile::decodeName(QByteArray(target, int(size)));
        return saved;
    }
    if (!S_ISREG(info.st_mode))
        fail(QStringLiteral("%1 is neither a file nor a link").arg(path));
    if (info.st_size > maxKeptSize)
        fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxKeptSize));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    saved.kind = Kind::File;
    // Asking for one byte above the limit reveals a file that grew after lstat(): 16385 bytes are
    // refused, not kept cut off.
    saved.content = file.read(maxKeptSize + 1);
    if (saved.content.size() > maxKeptSize)
        fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxKeptSize));
    return saved;
}

void write(const QString& path, const QByteArray& text) {
    struct stat info {};
    // lstat() does not follow a link, so a link to a regular file goes to replaceWithFile() and
    // its target stays untouched.
    const bool regularFile =
        ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
    const bool written = regularFile ? rewriteInPlace(path, text) : replaceWithFile(path, text);
    if (!written)
        fail(QStringLiteral("cannot write %1").arg(path));
    qCInfo(lcResolvConfFile).noquote() << "✅ wrote" << path;
}

bool restore(const QString& path, const TunnelRecord::SavedResolvConf& original) {
    using Kind = TunnelRecord::SavedResolvConf::Kind;
    bool restored = false;
    switch (original.kind) {
    case Kind::Absent:
        // exists() follows links and reports a dangling one as missing; isSymlink() catches it so
        // that it is still removed. A path that is already empty counts as restored.
        restored = !QFileInfo::exists(path) && !isSymlink(path) ? true : QFile::remove(path);
        break;
    case Kind::File: {
        struct stat info {};
        const bool regularFile =
            ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
        restored = regularFile ? rewriteInPlace(path, original.content)
                               : replaceWithFile(path, original.content);
        break;
    }
    case Kind::Symlink: {
        const QString aside = asideOf(path);
        QFile::remove(aside);
        // symlink() fails on an existing name, so the link is made aside and renamed over what is
        // there. The target goes back as it was read, and a relative one stays relative.
        restored = ::symlink(QFile::encodeName(original.target).constData(),
                             QFile::encodeName(aside).constData()) == 0 &&
                   renameOver(aside, path);
        if (!restored)
            QFile::remove(aside);
        break;
    }
    }
    if (restored)
        qCInfo(lcResolvConfFile).noquote() << "⏮️ restored" << path;
    else
        qCWarning(lcResolvConfFile).noquote() << "❌ could not restore" << path;
    return restored;
}

bool holdsOurs(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(header().size()) == header();
}

} // namespace ResolvConfFile
