#pragma once

#include <QByteArray>
#include <QString>

// nftables transactions through Debian's libnftables, in this process. One context - and with it
// one netlink socket - lives as long as the service: `nft -f` as a process of its own waits at
// the close of its socket for the kernel to release what its transaction dropped (an RCU grace
// period, 20-40 ms), where a transaction on the open socket takes about a millisecond.
namespace NftSession {

struct Result {
    bool ok = false;
    QByteArray output; // what a listing printed
    QString error;     // nft's message when refused
};

// Runs `commands` (the text `nft -f` reads) as one transaction. Called from one thread only.
Result run(const QByteArray& commands);

} // namespace NftSession
