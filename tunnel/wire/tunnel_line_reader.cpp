/*
 * Cuts arriving chunks into lines; an unfinished line and the skipping state carry over to the
 * next feed call.
 */
#include "tunnel_line_reader.h"

#include <utility>

namespace TunnelWire {

QList<LineReader::Line> LineReader::feed(const QByteArray& data) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        const qsizetype end = newline < 0 ? data.size() : newline;
        if (!_skipping)
            _pending.append(data.constData() + start, end - start);
        // Tested even before a line feed arrives, which bounds _pending between calls; with a
        // limit of 4, "abcd" passes and "abcde" is reported without text.
        if (!_skipping && _pending.size() > _limit) {
            lines.append({{}, true});
            _pending.clear();
            _skipping = true;
        }
        if (newline < 0)
            break;
        if (!_skipping)
            lines.append({std::exchange(_pending, {}), false});
        _skipping = false;
        start = newline + 1;
    }
    return lines;
}

} // namespace TunnelWire
