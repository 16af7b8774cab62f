#pragma once

#include <QObject>
#include <QString>

// What the tray shows: the icon for the connection's state, the tooltip, and the menu's
// connection entry (connect to the selected server, or disconnect) with whether it can be used.
struct TrayView {
    Q_GADGET
public:
    enum Icon { Disconnected, Connecting, Connected, Error };
    Q_ENUM(Icon)

    Icon icon = Disconnected;
    QString toolTip;
    QString connectionLabel;
    bool connectionEnabled = false;
    bool operator==(const TrayView&) const = default;
};
