/*
 * Collects the routing tables and firewall marks in use by sending rtnetlink dump requests over
 * one socket, first for the rules and then for the routes of each family. dump sends one request
 * and reads messages until the kernel's end marker, adding to the shared RouteUsage as it goes. If
 * one dump fails, read drops what was gathered, since a partial set would make a used table look
 * free.
 */
#include "route_usage.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <linux/fib_rules.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Owns the descriptor and closes it once, hence no copies. The descriptor is negative when the
// socket could not be opened, so get() is tested before use.
class NetlinkSocket {
public:
    NetlinkSocket() : _fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
        if (_fd >= 0) {
            // A recv that waits two seconds without an answer fails and ends the dump, instead of
            // blocking for good.
            const timeval timeout{2, 0};
            ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        }
    }
    ~NetlinkSocket() {
        if (_fd >= 0)
            ::close(_fd);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// The u32 attribute `type` of the message's attributes after its fixed header, if present.
std::optional<quint32> u32Attribute(const nlmsghdr* message, size_t headerSize, int type) {
    // Bytes left for attributes: a 36-byte message less 16 of nlmsghdr and 12 of rtmsg leaves 8,
    // one attribute with a 4-byte header and a u32.
    const int length = int(message->nlmsg_len) - int(NLMSG_LENGTH(headerSize));
    if (length < 0)
        return std::nullopt;
    auto* attribute = reinterpret_cast<const rtattr*>(
        reinterpret_cast<const char*>(NLMSG_DATA(message)) + NLMSG_ALIGN(headerSize));
    for (int left = length; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
        if (attribute->rta_type == type && RTA_PAYLOAD(attribute) >= sizeof(quint32)) {
            quint32 value = 0;
            std::memcpy(&value, RTA_DATA(attribute), sizeof(value));
            return value;
        }
    }
    return std::nullopt;
}

// Dumps the rules (RTM_GETRULE) or routes (RTM_GETROUTE) of one family into `usage`.
bool dump(int socket, int family, quint16 request, quint32 sequence, RouteUsage& usage) {
    struct {
        nlmsghdr header;
        rtmsg body; // fib_rule_hdr has the same size and the family in the same place
    } ask{};
    ask.header.nlmsg_len = sizeof(ask);
    ask.header.nlmsg_type = request;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.header.nlmsg_seq = sequence;
    ask.body.rtm_family = quint8(family == 6 ? AF_INET6 : AF_INET);
    if (::send(socket, &ask, sizeof(ask), 0) != ssize_t(sizeof(ask)))
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t received = ::recv(socket, buffer.data(), size_t(buffer.size()), 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        int left = int(received);
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.constData());
             NLMSG_OK(message, left); message = NLMSG_NEXT(message, left)) {
            // Answers carry the number of their request; a message that belongs to another dump is
            // skipped.
            if (message->nlmsg_seq != sequence)
                continue;
            // Tested before the length check below, because the end marker is shorter than a
            // message with an rtmsg and would be skipped there.
            if (message->nlmsg_type == NLMSG_DONE)
                return true;
            if (message->nlmsg_type == NLMSG_ERROR)
                return false;
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
                continue;
            const auto* body = static_cast<const rtmsg*>(NLMSG_DATA(message));
            // The header holds tables below 256; larger ones come as an attribute.
            usage.tables.insert(
                u32Attribute(message, sizeof(rtmsg), RTA_TABLE).value_or(body->rtm_table));
            // The number of FRA_FWMARK means something else in a route message, so only rules are
            // searched for it.
            if (message->nlmsg_type == RTM_NEWRULE)
                if (const auto mark = u32Attribute(message, sizeof(fib_rule_hdr), FRA_FWMARK))
                    usage.marks.insert(*mark);
        }
    }
}

} // namespace

std::optional<RouteUsage> RouteUsage::read(const QList<int>& families) {
    // dump reads rules through rtmsg and RTA_TABLE as well, which works only while the sizes and
    // attribute numbers agree.
    static_assert(sizeof(rtmsg) == sizeof(fib_rule_hdr) && int(RTA_TABLE) == int(FRA_TABLE));
    const NetlinkSocket socket;
    if (socket.get() < 0)
        return std::nullopt;
    RouteUsage usage;
    quint32 sequence = 0;
    for (const int family : families)
        for (const quint16 request : {quint16(RTM_GETRULE), quint16(RTM_GETROUTE)})
            if (!dump(socket.get(), family, request, ++sequence, usage))
                return std::nullopt;
    return usage;
}
