#include "tunnel_line_reader.h"

#include <utility>

namespace TunnelWire {

QList<LineReader::Line> LineReader::feed(const QByteArray& data) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        const qsizetype end = newline < 0 ? data.size() : newline;
        if (!skipping)
            pending.append(data.constData() + start, end - start);
        if (!skipping && pending.size() > limit) {
            lines.append({{}, true});
            pending.clear();
            skipping = true;
        }
        if (newline < 0)
            break;
        if (!skipping)
            lines.append({std::exchange(pending, {}), false});
        skipping = false;
        start = newline + 1;
    }
    return lines;
}

} // namespace TunnelWire
