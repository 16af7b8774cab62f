/*
 * Filters the events of one window so that closing it can hide it instead, and so that Ctrl+Q
 * reaches quit(). The tray flag and the setting are read at each close, so a change to either
 * applies from the next one.
 */
#include "desktop/window_keeper.h"

#include "config/desktop_window.h"
#include "desktop/desktop_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWindowKeeper, "WindowKeeper")

WindowKeeper::WindowKeeper(QWindow& window, DesktopSettings& settings, QObject* parent)
    : QObject(parent), _window(&window), _settings(settings) {
    // A QShortcut would not do: under QApplication shortcuts match widget windows only.
    window.installEventFilter(this);
}

bool WindowKeeper::hidesOnClose() const {
    return _trayPresent && !_settings.closeQuits();
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event) {
    // The combination must match exactly: Ctrl+Shift+Q passes through.
    if (watched == _window && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->keyCombination() ==
            QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
        quit();
        return true;
    }
    if (watched != _window || event->type() != QEvent::Close || !hidesOnClose())
        return QObject::eventFilter(watched, event);
    // A close event starts out accepted, so returning true alone would not stop the close;
    // ignoring it refuses it.
    event->ignore();
    _window->hide();
    // Read before the setting is written, otherwise the signal would never report a first time.
    const bool firstTime = !_settings.trayHintShown();
    if (firstTime)
        _settings.setValue(DesktopSettings::Key::TrayHintShown, true);
    qCInfo(lcWindowKeeper) << "⏹️ window closed → kept in the tray";
    emit hiddenToTray(firstTime);
    return true;
}

void WindowKeeper::bringBack() {
    if (_window)
        bringToFront(*_window);
}

void WindowKeeper::toggle() {
    if (!_window)
        return;
    // A minimised window can still count as visible, so the state is tested too and a click
    // restores it instead of hiding it.
    if (_window->isVisible() && !(_window->windowStates() & Qt::WindowMinimized))
        _window->hide();
    else
        bringBack();
}

void WindowKeeper::quit() {
    qCInfo(lcWindowKeeper) << "⏹️ quit requested; the tunnel stays as it is";
    emit quitting();
    QCoreApplication::quit();
}
