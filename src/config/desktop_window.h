#pragma once

#include <QSize>
#include <QString>

class QWindow;

// What the client asks of the window manager for its one window.
struct DesktopWindowSettings {
    static inline const QString title = QStringLiteral("Zelmora VPN");
    static constexpr QSize initialSize{420, 800};
    static constexpr QSize minimumSize{380, 680};
    // The largest window on X11, and the largest the interface grows where a Wayland compositor
    // sizes the window (maximized, full screen, tiled): there it stays centred.
    static constexpr QSize maximumSize{520, 1000};
};

// Brings the window to its start-up shape whatever state it was left in (full screen, maximized,
// minimized), fits it into the screen's free area (centred when it fits), makes it not
// maximizable on X11, then shows it active and focused (or leaves it hidden when it starts in
// the tray). Under Wayland the compositor may maximize, tile or fill the screen with it.
void setupDesktopWindow(QWindow& window, bool show = true);

// Brings the shown window to the front with the focus (another launch asked for it).
void bringToFront(QWindow& window);
