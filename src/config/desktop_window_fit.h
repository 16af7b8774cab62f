#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where the window starts on a screen: its wanted size within its limits and within the free
// area (panels excluded, the frame's margins around it), centred there. A window whose
// smallest size does not fit starts at that size at the top (and the left) of the free area, so
// its title bar can always be reached. Sizes and positions are in logical pixels; the result is
// the geometry of the window's content, without its frame.
QRect fittedWindowGeometry(const QRect& freeArea, const QMargins& frame, QSize wanted,
                           QSize minimum, QSize maximum);
