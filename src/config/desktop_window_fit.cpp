#include "config/desktop_window_fit.h"

#include <algorithm>

namespace {

struct Span {
    int start;
    int length;
};

// One axis: the length within its limits and the room, then centred in the room, or at the
// room's start when even the smallest length is too long.
Span fitSpan(int roomStart, int room, int wanted, int minimum, int maximum) {
    const int length = std::max(minimum, std::min({wanted, maximum, room}));
    const int start = length <= room ? roomStart + (room - length) / 2 : roomStart;
    return {start, length};
}

} // namespace

QRect fittedWindowGeometry(const QRect& freeArea, const QMargins& frame, QSize wanted,
                           QSize minimum, QSize maximum) {
    const QRect room = freeArea.marginsRemoved(frame);
    const Span x =
        fitSpan(room.x(), room.width(), wanted.width(), minimum.width(), maximum.width());
    const Span y =
        fitSpan(room.y(), room.height(), wanted.height(), minimum.height(), maximum.height());
    return {x.start, y.start, x.length, y.length};
}
