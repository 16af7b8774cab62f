#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

// Looks the servers' names up on Qt's look-up threads, never on the service's own: a name server
// that does not answer keeps no other request waiting. Every look-up of one resolver shares one
// deadline; the names still unanswered then are given up.
class EndpointResolver : public QObject {
    Q_OBJECT
public:
    // More names than this in one configuration are refused before any look-up.
    static constexpr int maxNames = 8;

    EndpointResolver(QStringList names, std::chrono::milliseconds deadline,
                     QObject* parent = nullptr);
    // Gives up the look-ups still running; nothing is reported then.
    ~EndpointResolver() override;

    void start();

signals:
    // Exactly once: every name's first address, or the reason (English) why one has none.
    void finished(const QHash<QString, QHostAddress>& addresses, const QString& failure);

private:
    void found(const QString& name, const QList<QHostAddress>& addresses);
    void finish(const QString& failure);
    void abortLookups();

    QStringList _names;
    QTimer _deadline;
    QHash<QString, QHostAddress> _addresses;
    QList<int> _lookups;
    bool _finished = false;
};
