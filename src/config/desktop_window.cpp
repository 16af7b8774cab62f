#include "config/desktop_window.h"

#include "config/desktop_window_fit.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(lcDesktopWindow, "DesktopWindow")

namespace {

constexpr Qt::WindowStates refusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;
// Before the window manager has framed the window its frame is unknown: room for a title bar
// and thin borders is kept, and the real frame is checked once the window shows.
constexpr QMargins assumedFrame{4, 32, 4, 4};
// Qt's "no limit" for a window's size.
constexpr QSize unlimitedSize{(1 << 24) - 1, (1 << 24) - 1};

// A Wayland compositor, not the client, decides the size of a maximized, full-screen or tiled
// window, and ends the connection of a client that draws another size. There the window takes
// any size, and the interface stays at its largest size in the middle.
bool compositorSizesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QScreen* screenOf(const QWindow& window) {
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

void fitIntoScreen(QWindow& window, const QMargins& frame, QSize wanted) {
    QScreen* screen = screenOf(window);
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const QRect geometry =
        fittedWindowGeometry(screen->availableGeometry(), frame, wanted,
                             DesktopWindowSettings::minimumSize, window.maximumSize());
    window.setGeometry(geometry);
}

// Once shown, a frame larger than assumed may still push the window past the free area's
// edge (a tall title bar, a panel the size of a title bar): the window is fitted again with the
// frame it really has.
class FrameCheck : public QObject {
public:
    explicit FrameCheck(QWindow& window) : QObject(&window), _window(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &_window && event->type() == QEvent::Expose && _window.isExposed()) {
            _window.removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                check();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check() {
        QScreen* screen = screenOf(_window);
        const QMargins frame = _window.frameMargins();
        if (!screen || frame.isNull() || _window.windowStates() != Qt::WindowNoState)
            return;
        const QRect area = screen->availableGeometry();
        if (area.contains(_window.frameGeometry()))
            return;
        qCInfo(lcDesktopWindow) << "⚠️ window frame" << _window.frameGeometry()
                                << "leaves the free area" << area << "; fitted again";
        fitIntoScreen(_window, frame, _window.size());
    }

    QWindow& _window;
};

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
    const bool compositorSizes = compositorSizesWindows();
    window.setWindowStates(window.windowStates() & ~(refusedStates | Qt::WindowMinimized));
    window.setMinimumSize(DesktopWindowSettings::minimumSize);
    window.setMaximumSize(compositorSizes ? unlimitedSize : DesktopWindowSettings::maximumSize);
    fitIntoScreen(window, assumedFrame, DesktopWindowSettings::initialSize);
    window.setTitle(DesktopWindowSettings::title);

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint;
    if (compositorSizes)
        flags |= Qt::WindowMaximizeButtonHint;
    window.setFlags(flags);
    if (!compositorSizes)
        refuseMaximizing(window);
    // Only an X11 window manager frames the window after it shows; under Wayland the
    // compositor places windows, and positions mean nothing there.
    if (QGuiApplication::platformName() == u"xcb")
        new FrameCheck(window);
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
