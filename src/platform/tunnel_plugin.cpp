/*
 * Keeps one shared tunnel plug-in, built on demand or replaced by the caller, and supplies the
 * fallbacks for operations a plug-in may leave out.
 */
#include "platform/tunnel_plugin.h"

#include "platform/linux_tunnel_plugin.h"
#include "tunnel_failure.h"
#include "tunnel_wire.h"

#include "utils/errors/tunnel_error_messages.h"

#include <QCoreApplication>
#include <QPointer>

TunnelPluginError::TunnelPluginError(const QString& code, const QString& detail)
    : std::runtime_error(TunnelErrorMessages::forCode(code).toStdString()), _code(code),
      _detail(detail) {}

namespace {
QPointer<TunnelPlugin>& defaultSlot() {
    // A QPointer turns null when its plug-in is destroyed elsewhere, so no dangling pointer is
    // handed out.
    static QPointer<TunnelPlugin> plugin;
    return plugin;
}
} // namespace

TunnelPlugin* TunnelPlugin::defaultInstance() {
    QPointer<TunnelPlugin>& slot = defaultSlot();
    if (!slot)
        slot = new LinuxTunnelPlugin(TunnelWire::defaultSocketPath(), QCoreApplication::instance());
    return slot;
}

QCoro::Task<void> TunnelPlugin::recheck() {
    co_return;
}

QCoro::Task<QJsonObject> TunnelPlugin::protectionReport() {
    throw TunnelPluginError(TunnelWire::Code::badRequest,
                            QStringLiteral("this tunnel plug-in has no protection report"));
    // Never reached, but it makes this a coroutine, so the exception surfaces at co_await rather
    // than at the call.
    co_return {};
}

QCoro::Task<QJsonObject> TunnelPlugin::leakSelfTest() {
    throw TunnelPluginError(TunnelWire::Code::badRequest,
                            QStringLiteral("this tunnel plug-in has no leak self-test"));
    co_return {};
}

void TunnelPlugin::setDefaultInstance(TunnelPlugin* plugin) {
    QPointer<TunnelPlugin>& slot = defaultSlot();
    // Without this return, passing the current instance again would delete it and then store it.
    if (slot == plugin)
        return;
    delete slot.data();
    // After a null, the next defaultInstance() builds a new Linux plug-in.
    slot = plugin;
    if (plugin && !plugin->parent())
        plugin->setParent(QCoreApplication::instance());
}
