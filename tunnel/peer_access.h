#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

// Who is at the other end of a Unix socket, from the kernel's own record of the peer.
namespace PeerAccess {

struct Peer {
    uid_t uid = 0;
    gid_t gid = 0;
    pid_t pid = 0;
    QList<gid_t> groups; // supplementary groups
};

std::optional<Peer> credentials(int socketDescriptor);
// Root, or a member of the allowed group by primary or supplementary group.
bool admitted(const Peer& peer, std::optional<gid_t> allowedGroup);
// A group by name or number.
std::optional<gid_t> groupId(const QString& nameOrNumber);

} // namespace PeerAccess
