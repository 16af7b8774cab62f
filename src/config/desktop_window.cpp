/*
 * Gives the main window its start-up geometry, title and buttons, keeps it from staying maximized
 * or full screen, and raises it on request. The set-up clears the old window state before sizing,
 * and sizes before centring, because each step builds on the one before.
 */
#include "config/desktop_window.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(lcDesktopWindow, "DesktopWindow")

namespace {

constexpr Qt::WindowStates refusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

void centreOnScreen(QWindow& window) {
    // A window may have no screen of its own yet; with no primary screen either, its position is
    // left alone.
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window.size();
    // Adding the area's origin keeps the window on its own monitor. An area of 1920 by 1040 at 0,0
    // and a window of 420 by 800 give x = 750 and y = 120.
    window.setPosition(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2);
}

// Window managers may still maximize a window whose title bar has no maximize button (a
// double-click on the title, a keyboard shortcut); such a request is turned back at once.
void refuseMaximizing(QWindow& window) {
    // The window is also the context object, so the connection and the pending timer end with it.
    QObject::connect(&window, &QWindow::windowStateChanged, &window,
                     [&window](Qt::WindowState state) {
                         // The reset below raises this signal again with no refused bit set, and
                         // returning here ends the cycle.
                         if (!(state & refusedStates))
                             return;
                         qCInfo(lcDesktopWindow) << "⚠️ maximizing refused";
                         // The zero timer puts the reset off to the event loop, after the current
                         // state change has been delivered.
                         QTimer::singleShot(
                             0, &window, [&window] { window.setWindowStates(Qt::WindowNoState); });
                     });
}

} // namespace

void setupDesktopWindow(QWindow& window, bool show) {
    window.setWindowStates(window.windowStates() & ~(refusedStates | Qt::WindowMinimized));
    window.resize(DesktopWindowSettings::initialSize);
    centreOnScreen(window);
    window.setMinimumSize(DesktopWindowSettings::minimumSize);
    window.setMaximumSize(DesktopWindowSettings::maximumSize);
    window.setTitle(DesktopWindowSettings::title);

    // Replaces the whole flag set; the maximize button is absent because its hint is not listed.
    window.setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint);
    refuseMaximizing(window);
    if (!show) {
        qCInfo(lcDesktopWindow) << "✅ window set up, starting in the tray";
        return;
    }
    window.show();
    window.raise();
    window.requestActivate();
    qCInfo(lcDesktopWindow) << "✅ window shown" << window.size();
}

void bringToFront(QWindow& window) {
    // Clears only the minimized bit and keeps any other state.
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.requestActivate();
}
