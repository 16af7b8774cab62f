#pragma once

#include <QByteArray>
#include <QList>

namespace TunnelWire {

// The longest line either side accepts.
constexpr qsizetype maxLineLength = 128 * 1024;

// Splits a byte stream into lines of bounded length. A longer line is reported once as too long
// and its remaining bytes are skipped up to the next line feed.
class LineReader {
public:
    explicit LineReader(qsizetype maxLength = maxLineLength) : _limit(maxLength) {}

    struct Line {
        QByteArray text;
        bool tooLong = false;
    };
    QList<Line> feed(const QByteArray& data);

private:
    qsizetype _limit;
    QByteArray _pending;
    bool _skipping = false;
};

} // namespace TunnelWire
