#pragma once

#include <QString>

// What the tray shows: the icon for the connection's state, the tooltip, and the menu's
// connection entry (connect to the selected server, or disconnect) with whether it can be used.
struct TrayView {
    // "disconnected" | "connecting" | "connected" | "error"
    QString icon = QStringLiteral("disconnected");
    QString toolTip;
    QString connectionLabel;
    bool connectionEnabled = false;
    bool operator==(const TrayView&) const = default;
};
