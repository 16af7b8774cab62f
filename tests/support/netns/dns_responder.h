#pragma once

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QUdpSocket>

// A name server for tests on 127.0.0.1:53 of the test's own (client) namespace, answered from the
// test's event loop: known names get their IPv4 address, silent names no answer at all (a name
// server that never replies), every other name "no such name".
class DnsResponder {
public:
    DnsResponder();

    bool listening() const { return socket.state() == QAbstractSocket::BoundState; }
    void answer(const QString& name, const QHostAddress& address) {
        addresses.insert(name.toLower(), address);
    }
    void stayQuietAbout(const QString& name) { silent.insert(name.toLower()); }
    // Queries received for a name, answered or not.
    int queriesFor(const QString& name) const { return queries.value(name.toLower()); }

private:
    void readQueries();

    QUdpSocket socket;
    QHash<QString, QHostAddress> addresses;
    QSet<QString> silent;
    QHash<QString, int> queries;
};
