#pragma once

#include <QSize>
#include <QString>

class QWindow;

// What the client asks of the window manager for its one window.
struct DesktopWindowSettings {
    static inline const QString title = QStringLiteral("Zelmora VPN");
    static constexpr QSize initialSize{420, 800};
    static constexpr QSize minimumSize{380, 680};
    static constexpr QSize maximumSize{520, 1000};
};

// Brings the window to its start-up shape whatever state it was left in (full screen, maximized,
// minimized), centres it, makes it not maximizable, then shows it active and focused (or leaves
// it hidden when it starts in the tray).
void setupDesktopWindow(QWindow& window, bool show = true);

// Brings the shown window to the front with the focus (another launch asked for it).
void bringToFront(QWindow& window);
