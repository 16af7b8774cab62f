/*
 * Looks up several host names at once and reports a single outcome by signal. start launches the
 * look-ups and the common deadline; each answer goes to found, which stores an address or gives
 * up. Success, a failed name and the deadline all end in finish, whose flag lets just the first of
 * them emit.
 */
#include "endpoint_resolver.h"

#include <QHostInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEndpointResolver, "EndpointResolver")

EndpointResolver::EndpointResolver(QStringList names, std::chrono::milliseconds deadline,
                                   QObject* parent)
    : QObject(parent), _names(std::move(names)) {
    _deadline.setSingleShot(true);
    _deadline.setInterval(deadline);
    connect(&_deadline, &QTimer::timeout, this, [this] {
        QStringList unanswered;
        for (const QString& name : std::as_const(_names))
            if (!_addresses.contains(name))
                unanswered.append(name.left(253));
        finish(QStringLiteral("no answer to the look-up of the server %1 within %2 s")
                   .arg(unanswered.join(QStringLiteral(", ")))
                   .arg(_deadline.interval() / 1000));
    });
}

EndpointResolver::~EndpointResolver() {
    // Drops answers still on their way, whose callback would use this object.
    abortLookups();
}

// The timer starts ahead of the look-ups, so its span covers them all.
void EndpointResolver::start() {
    _deadline.start();
    for (const QString& name : std::as_const(_names))
        _lookups.append(QHostInfo::lookupHost(name, this, [this, name](const QHostInfo& info) {
            found(name,
                  info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{});
        }));
}

void EndpointResolver::found(const QString& name, const QList<QHostAddress>& addresses) {
    if (_finished)
        return;
    // One name without an address fails the whole set; the other look-ups are abandoned.
    if (addresses.isEmpty()) {
        finish(QStringLiteral("could not find the address of the server %1").arg(name.left(253)));
        return;
    }
    _addresses.insert(name, addresses.first());
    // The hash has one entry per distinct name, so the names must not repeat: "a" given twice
    // would yield 1 against 2, and the deadline would end the wait.
    if (_addresses.size() == _names.size())
        finish({});
}

void EndpointResolver::finish(const QString& failure) {
    if (_finished)
        return;
    // Set before the signal is emitted, so an answer or timeout arriving during or after it finds
    // the work closed.
    _finished = true;
    _deadline.stop();
    abortLookups();
    if (!failure.isEmpty())
        qCWarning(lcEndpointResolver).noquote() << "❌" << failure;
    emit finished(_addresses, failure);
}

void EndpointResolver::abortLookups() {
    for (const int id : std::as_const(_lookups))
        QHostInfo::abortHostLookup(id);
    _lookups.clear();
}
