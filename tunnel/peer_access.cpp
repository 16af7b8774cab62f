/*
 * Identifies the process at the other end of a Unix socket and decides whether it is let in.
 * credentials() takes user, primary group and process from the kernel and has peerGroups() add the
 * supplementary groups; admitted() compares that Peer with a group id, which groupId() can
 * resolve.
 */
#include "peer_access.h"

#include <QByteArray>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace PeerAccess {

namespace {

// The groups the kernel recorded for the peer; falls back to the user database where the
// kernel has no SO_PEERGROUPS.
QList<gid_t> peerGroups(int fd, const ucred& credentials) {
    socklen_t size = 0;
    // With no room offered, the call only measures: it succeeds when there are no groups, or fails
    // with ERANGE and sets size to the bytes needed. Three groups need 12 bytes, so four slots are
    // offered and the first three returned.
    const int probe = getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, nullptr, &size);
    if (probe == 0)
        return {}; // no supplementary groups
    if (errno == ERANGE) {
        std::vector<gid_t> groups(size / sizeof(gid_t) + 1);
        size = socklen_t(groups.size() * sizeof(gid_t));
        if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &size) == 0)
            return QList<gid_t>(groups.begin(), groups.begin() + size / sizeof(gid_t));
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(credentials.uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // A user in more than 64 groups gets an empty list here, and admitted() then goes by the
    // primary group alone.
    int count = 64;
    std::vector<gid_t> groups(size_t(count), 0);
    if (getgrouplist(found->pw_name, credentials.gid, groups.data(), &count) < 0)
        return {};
    return QList<gid_t>(groups.begin(), groups.begin() + count);
}

} // namespace

std::optional<Peer> credentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) < 0 ||
        size != sizeof(credentials))
        return std::nullopt;
    return Peer{credentials.uid, credentials.gid, credentials.pid, peerGroups(fd, credentials)};
}

bool admitted(const Peer& peer, std::optional<gid_t> allowedGroup) {
    if (peer.uid == 0)
        return true;
    if (!allowedGroup)
        return false;
    return peer.gid == *allowedGroup || peer.groups.contains(*allowedGroup);
}

std::optional<gid_t> groupId(const QString& nameOrNumber) {
    bool isNumber = false;
    const uint number = nameOrNumber.toUInt(&isNumber);
    // Digits are the id itself and are not looked up, so a group with a numeric name cannot be
    // chosen by that name.
    if (isNumber)
        return gid_t(number);
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    const QByteArray name = nameOrNumber.toLocal8Bit();
    if (getgrnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return found->gr_gid;
}

} // namespace PeerAccess
