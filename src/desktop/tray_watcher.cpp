/*
 * Keeps two independent answers to whether a tray exists, one asked over D-Bus and one from the
 * X11 selection owner, and joins them in available(). D-Bus signals and X11 events serve only as
 * triggers: each leads to a fresh query, so the state comes from the reply and not from the event.
 * Both checks note available() before updating their own part and hand it to report(), which emits
 * only when the joint answer flips.
 */
#include "desktop/tray_watcher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcTrayWatcher, "TrayWatcher")

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer at once counts as no tray; the next change asks again.
constexpr int watcherTimeoutMs = 1000;

xcb_connection_t* x11Connection() {
    // The interface is null when Qt does not run on X11, for example on Wayland; the XEmbed half
    // then stays off.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

std::uint32_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
    // The 0 asks the server to create a missing atom, so a tray that has not started yet can still
    // be waited for. A failed request gives 0, which callers treat as no atom.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// Adds `mask` to what this client hears of `window`, keeping what Qt already listens to.
void listenTo(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // The window may already be gone by the time it is asked about.
    if (!attributes)
        return;
    // Setting the mask replaces this client's whole previous one, so without the existing bits Qt
    // would stop receiving its own events for the window.
    const std::uint32_t events = attributes->your_event_mask | mask;
    std::free(attributes);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
}

} // namespace

TrayWatcher::TrayWatcher(QDBusConnection session, QObject* parent)
    : QObject(parent), _session(std::move(session)),
      _watcherName(watcherService, _session, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&_watcherName, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &TrayWatcher::checkStatusNotifierHost);
    // A panel's host may register with a watcher that is already there.
    _session.connect(watcherService, watcherPath, watcherService,
                     QStringLiteral("StatusNotifierHostRegistered"), this,
                     SLOT(checkStatusNotifierHost()));
    _session.connect(watcherService, watcherPath, watcherService,
                     QStringLiteral("StatusNotifierHostUnregistered"), this,
                     SLOT(checkStatusNotifierHost()));
    // Runs after the subscriptions, so a host that registers meanwhile causes another check.
    // Nobody can be connected to availableChanged during construction; an owner reads available()
    // for the starting state.
    checkStatusNotifierHost();
    startXEmbed();
    qCInfo(lcTrayWatcher) << (available() ? "✅ tray found" : "⚠️ no tray yet")
                          << "(status notifier host:" << _statusNotifierHost
                          << ", XEmbed tray:" << (_xembedOwner != 0) << ")";
}

TrayWatcher::~TrayWatcher() {
    // _trayAtom is still 0 if there was no X11 and so no filter, and the application object may be
    // gone before this one.
    if (_trayAtom && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayWatcher::checkStatusNotifierHost() {
    const bool wasAvailable = available();
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = _session.call(get, QDBus::Block, watcherTimeoutMs);
    // An error or timeout is not a ReplyMessage and counts as no host. The emptiness test must
    // precede constFirst(), and Get wraps its result in a variant, hence the double unwrapping.
    _statusNotifierHost = reply.type() == QDBusMessage::ReplyMessage &&
                          !reply.arguments().isEmpty() &&
                          reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    report(wasAvailable);
}

void TrayWatcher::startXEmbed() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const int screen = 0;
    _trayAtom = internAtom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    _managerAtom = internAtom(connection, "MANAGER");
    if (!_trayAtom || !_managerAtom)
        return;
    // A tray that takes the selection announces itself with a MANAGER message to the root.
    listenTo(connection, rootWindow(connection), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Listening and filtering start before the first check, so a tray taking the selection in
    // between is still noticed.
    QCoreApplication::instance()->installNativeEventFilter(this);
    checkXEmbed();
}

void TrayWatcher::checkXEmbed() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const bool wasAvailable = available();
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, _trayAtom), nullptr);
    _xembedOwner = reply ? reply->owner : 0;
    std::free(reply);
    // The tray's window goes when the tray ends.
    if (_xembedOwner)
        listenTo(connection, _xembedOwner, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    report(wasAvailable);
}

bool TrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as MANAGER messages are: 161 & ~0x80 gives
    // 33, XCB_CLIENT_MESSAGE.
    switch (event->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto* clientMessage = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // The second data word names the selection taken, so managers of other selections are
        // ignored. The zero timer moves the blocking query out of the event filter into a later
        // turn of the event loop.
        if (clientMessage->type == _managerAtom && clientMessage->data.data32[1] == _trayAtom)
            QTimer::singleShot(0, this, &TrayWatcher::checkXEmbed);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (_xembedOwner && destroyed->window == _xembedOwner)
            QTimer::singleShot(0, this, &TrayWatcher::checkXEmbed);
        break;
    }
    default:
        break;
    }
    return false;
}

void TrayWatcher::report(bool wasAvailable) {
    // With a notifier host present, losing the XEmbed owner leaves available() true, so nothing is
    // emitted.
    if (available() == wasAvailable)
        return;
    qCInfo(lcTrayWatcher) << (available() ? "✅ a tray appeared" : "⚠️ the tray went away");
    emit availableChanged(available());
}
