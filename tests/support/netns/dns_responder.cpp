/*
 * Answers DNS queries on loopback UDP port 53 from a table of IPv4 addresses. Each arrival makes
 * readQueries() drain the socket, and the reply is built from the query's own bytes. Names listed
 * as silent are counted but get no reply.
 */
#include "netns/dns_responder.h"

#include <QNetworkDatagram>
#include <QtEndian>

namespace {

constexpr quint16 typeA = 1;
constexpr quint16 noSuchName = 3;

// The question's name and where it ends, from a query; empty when malformed.
QString questionName(const QByteArray& query, qsizetype& end) {
    QStringList labels;
    // Skips the 12-byte header. With the bytes 1 'a' 2 'b' 'c' 0 from there, the labels start at
    // 12 and 14, the zero is at 17, and end becomes 18.
    qsizetype at = 12;
    while (at < query.size()) {
        const int length = quint8(query[at]);
        if (length == 0) {
            end = at + 1;
            return labels.join(u'.');
        }
        // Larger values are compression pointers or reserved, not lengths.
        if (length > 63 || at + 1 + length > query.size())
            return {};
        labels.append(QString::fromLatin1(query.mid(at + 1, length)));
        at += 1 + length;
    }
    return {};
}

} // namespace

DnsResponder::DnsResponder() {
    socket.bind(QHostAddress::LocalHost, 53);
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] { readQueries(); });
}

void DnsResponder::readQueries() {
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        const QByteArray query = datagram.data();
        qsizetype end = 0;
        if (query.size() < 12)
            continue;
        const QString name = questionName(query, end).toLower();
        // The four bytes after the name are the question's type and class.
        if (name.isEmpty() || end + 4 > query.size())
            continue;
        ++queries[name];
        if (silent.contains(name))
            continue;
        const quint16 type = qFromBigEndian<quint16>(query.constData() + end);
        // A known name asked for another type gets success with no answers, as a name error would
        // deny the name altogether.
        const bool known = addresses.contains(name);
        const bool withAnswer = known && type == typeA;
        // Keeps the query's id and question but drops any records after them, so the counts are
        // rewritten below.
        QByteArray reply = query.left(end + 4);
        // Answer, authoritative, recursion as asked and available; one question.
        reply[2] = char(0x84 | (query[2] & 0x01));
        reply[3] = char(0x80 | (known ? 0 : noSuchName));
        const char counts[8] = {0, 1, 0, char(withAnswer ? 1 : 0), 0, 0, 0, 0};
        reply.replace(4, 8, QByteArray(counts, 8));
        if (withAnswer) {
            // 0xc0 12 points back to the name at offset 12; then come type A, class IN, a 60 s
            // lifetime and the address length 4.
            const char record[12] = {char(0xc0), 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
            reply.append(record, 12);
            char address[4];
            qToBigEndian<quint32>(addresses.value(name).toIPv4Address(), address);
            reply.append(address, 4);
        }
        socket.writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}
