#pragma once

#include <QObject>
#include <QPointer>

class DesktopSettings;
class QWindow;

// Decides what closing the window means. With a tray and without the "closing quits" setting,
// closing only hides the window (the client keeps the connection going in the tray); otherwise
// it ends the client as before. Ctrl+Q always ends the client. Ending the client never touches
// the tunnel: the next start finds it up and adopts it.
class WindowKeeper : public QObject {
    Q_OBJECT
public:
    WindowKeeper(QWindow& window, DesktopSettings& settings, QObject* parent = nullptr);

    // Whether a tray is there to bring the window back from.
    void setTrayPresent(bool present) { _trayPresent = present; }
    bool hidesOnClose() const;

    void bringBack();
    // A left click on the tray icon: hide a shown window, bring back a hidden one.
    void toggle();
    void quit();

signals:
    // The window went to the tray because it was closed; `firstTime` the very first time ever.
    void hiddenToTray(bool firstTime);
    // The client is about to end (the event loop stops next).
    void quitting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> _window;
    DesktopSettings& _settings;
    bool _trayPresent = false;
};
