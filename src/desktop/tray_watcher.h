#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <cstdint>

// Whether the desktop has a tray, followed for as long as the client runs: a
// StatusNotifierWatcher with a host on the session bus (the panels of KDE, Xfce, LXQt, GNOME's
// extension, waybar), or under X11 the owner of the XEmbed system tray selection (older
// panels, trayer). A session often starts the client before its panel, and panels restart;
// every change is reported.
class TrayWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayWatcher(QDBusConnection session, QObject* parent = nullptr);
    ~TrayWatcher() override;

    bool available() const { return _statusNotifierHost || _xembedOwner != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void availableChanged(bool available);

private slots:
    void checkStatusNotifierHost();

private:
    void startXEmbed();
    void checkXEmbed();
    void report(bool wasAvailable);

    QDBusConnection _session;
    QDBusServiceWatcher _watcherName;
    bool _statusNotifierHost = false;
    // The X11 tray selection's atom and owner window, 0 when there is none (or no X11).
    std::uint32_t _trayAtom = 0;
    std::uint32_t _managerAtom = 0;
    std::uint32_t _xembedOwner = 0;
};
