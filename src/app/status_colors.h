#pragma once

#include <QColor>

// The colours that tell the connection's state: the background glow, the connect button and
// the status pill.
namespace StatusColors {
inline constexpr QRgb connected = 0xFF3DBE7A;    // green
inline constexpr QRgb busy = 0xFFC9B46A;         // light gold: loading, connecting, disconnecting
inline constexpr QRgb idle = 0xFFAD974F;         // idle button, loading pill
inline constexpr QRgb idleGlow = 0xFFC4AE62;     // background glow at rest
inline constexpr QRgb notConnected = 0xFF7A7474; // status pill while nothing is up
inline constexpr QRgb error = 0xFFD46A6A;        // error pill and notices
} // namespace StatusColors
