/*
 * Draws the tray icon and its menu from a TrayView and turns the user's clicks into signals
 * without acting on them. The constructor builds the menu and the icon but leaves the icon hidden;
 * the first show() fills in picture, tooltip and connection entry and makes it visible. Later
 * calls return early for an unchanged view, and reattach() hides and shows the same icon for a new
 * tray.
 */
#include "desktop/tray_icon.h"

#include "desktop/desktop_texts.h"
#include "desktop/svg_icon.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTrayIcon, "TrayIcon")

namespace {

// The menu in the client's own colours, for desktops that draw it themselves (the XEmbed tray).
const QString menuStyle = QStringLiteral(
    "QMenu { background: #2C2728; color: white; border: 1px solid rgba(173,151,79,0.45);"
    " border-radius: 8px; padding: 6px; font-size: 14px; }"
    "QMenu::item { padding: 8px 18px; border-radius: 6px; }"
    "QMenu::item:selected { background: rgba(173,151,79,0.25); }"
    "QMenu::item:disabled { color: #7A7474; }"
    "QMenu::separator { height: 1px; background: rgba(173,151,79,0.3); margin: 4px 8px; }");

const char* iconFile(TrayView::Icon state) {
    switch (state) {
    case TrayView::Disconnected:
        // Falls to the return after the switch, which also serves a value outside the enum.
        break;
    case TrayView::Connecting:
        return ":/desktop/icons/tray-connecting.svg";
    case TrayView::Connected:
        return ":/desktop/icons/tray-connected.svg";
    case TrayView::Error:
        return ":/desktop/icons/tray-error.svg";
    }
    return ":/desktop/icons/tray-disconnected.svg";
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), _menu(std::make_unique<QMenu>()) {
    _menu->setLayoutDirection(Qt::RightToLeft);
    _menu->setStyleSheet(menuStyle);
    _menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* show = _menu->addAction(DesktopTexts::showWindow());
    show->setObjectName(QStringLiteral("trayShow"));
    // Has no text until the first show() gives it the view's label.
    _connection = _menu->addAction(QString());
    _connection->setObjectName(QStringLiteral("trayConnection"));
    _menu->addSeparator();
    QAction* quit = _menu->addAction(DesktopTexts::quit());
    quit->setObjectName(QStringLiteral("trayQuit"));
    connect(show, &QAction::triggered, this, &TrayIcon::showWindowRequested);
    connect(_connection, &QAction::triggered, this, &TrayIcon::connectionRequested);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    _icon = new QSystemTrayIcon(this);
    _icon->setContextMenu(_menu.get());
    connect(_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double or middle click, are ignored here; the menu
                // opens through setContextMenu.
                if (reason == QSystemTrayIcon::Trigger)
                    emit toggleWindowRequested();
            });
}

TrayIcon::~TrayIcon() {
    // The icon points to the menu without owning it. Left to ~QObject as a child, it would be
    // deleted only after _menu is already gone.
    delete _icon;
}

QRect TrayIcon::geometry() const {
    return _icon->geometry();
}

void TrayIcon::reattach() {
    if (!_shown)
        return;
    // Showing again registers the item anew with a StatusNotifierWatcher, or docks it into
    // the XEmbed tray that took the selection.
    _icon->hide();
    _icon->show();
    qCInfo(lcTrayIcon) << "✅ tray icon shown in the new tray";
}

QIcon TrayIcon::iconFor(TrayView::Icon state) {
    return svgIcon(QString::fromLatin1(iconFile(state)), {16, 22, 24, 32, 48, 64});
}

void TrayIcon::show(const TrayView& view) {
    // Before the first show() _view holds defaults, so a first view equal to them must still get
    // through, or the icon would never appear.
    if (_shown && view == _view)
        return;
    // A change of texts alone skips rendering the SVG at six sizes. This has to compare before
    // _view is overwritten below.
    if (!_shown || view.icon != _view.icon)
        _icon->setIcon(iconFor(view.icon));
    _view = view;
    _icon->setToolTip(view.toolTip);
    _connection->setText(view.connectionLabel);
    _connection->setEnabled(view.connectionEnabled);
    if (!_shown) {
        _icon->show();
        _shown = true;
        qCInfo(lcTrayIcon) << "✅ tray icon shown";
    }
}
