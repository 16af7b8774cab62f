#pragma once

#include "desktop/tray_view.h"

#include <QIcon>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The status icon in the desktop's tray (StatusNotifierItem where the desktop offers it) with
// its menu: show the window, the connection entry, quit. It only draws a TrayView and reports
// what the user picked; what the entries do is decided by its owner.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // The state's icon, drawn from our SVGs at the sizes panels use.
    static QIcon iconFor(TrayView::Icon state);

    void show(const TrayView& view);
    // A tray appeared again after the last one went: the icon docks into it.
    void reattach();
    const TrayView& view() const { return _view; }
    // Where a tray holds the icon on the screen; empty while none does.
    QRect geometry() const;
    QMenu* menu() const { return _menu.get(); }

signals:
    // A left click on the icon.
    void toggleWindowRequested();
    void showWindowRequested();
    void connectionRequested();
    void quitRequested();

private:
    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon* _icon = nullptr;
    QAction* _connection = nullptr;
    TrayView _view;
    bool _shown = false;
};
