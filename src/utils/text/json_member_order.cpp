/*
 * Walks JSON text once by recursive descent and collects the member names of one object in their
 * written order. names() runs a Scanner whose object() follows the path, while value() steps over
 * whatever lies off it. The methods share the cursor _at, which moves only forward. A failure
 * returns false up the whole call chain and run() then answers with an empty list, so names
 * gathered before an error are dropped.
 */
#include "utils/text/json_member_order.h"

namespace {

// Nesting deeper than this is not followed (a hostile body must not exhaust the stack).
constexpr int maximumDepth = 64;

class Scanner {
public:
    // Keeps pointers into `text` and a reference to `path`, so both must outlive the scanner.
    Scanner(const QByteArray& text, const QStringList& path)
        : _at(text.constData()), _end(text.constData() + text.size()), _path(path) {}

    QStringList run() {
        skipSpace();
        if (!object(0, 0))
            return {};
        skipSpace();
        // Anything but white space after the closing brace discards the names already found.
        return _at == _end ? _found : QStringList();
    }

private:
    void skipSpace() {
        while (_at < _end && (*_at == ' ' || *_at == '\t' || *_at == '\n' || *_at == '\r'))
            ++_at;
    }
    bool take(char c) {
        skipSpace();
        if (_at < _end && *_at == c) {
            ++_at;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        skipSpace();
        return _at < _end && *_at == c;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool string(QString* out) {
        if (!take('"'))
            return false;
        QByteArray raw;
        QString text;
        const auto flush = [&] {
            text += QString::fromUtf8(raw);
            raw.clear();
        };
        while (_at < _end) {
            const char c = *_at++;
            if (c == '"') {
                flush();
                if (out)
                    *out = text;
                return true;
            }
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and be rejected as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (_at >= _end)
                return false;
            const char escaped = *_at++;
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                raw += escaped;
                break;
            case 'b':
                raw += '\b';
                break;
            case 'f':
                raw += '\f';
                break;
            case 'n':
                raw += '\n';
                break;
            case 'r':
                raw += '\r';
                break;
            case 't':
                raw += '\t';
                break;
            case 'u': {
                if (_end - _at < 4)
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(*_at++);
                    if (digit < 0)
                        return false;
                    // For "0041" the value goes 0, 0, 4, 4 * 16 + 1 = 65, the letter A.
                    code = code * 16 + digit;
                }
                flush();
                text += QChar(char16_t(code));
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool scalar() {
        const char* start = _at;
        while (_at < _end && *_at != ',' && *_at != '}' && *_at != ']' && *_at != ' ' &&
               *_at != '\t' && *_at != '\n' && *_at != '\r')
            ++_at;
        // An empty run means the value is missing, as after the comma in [1,], and fails the scan.
        return _at > start;
    }

    bool array(int depth) {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!value(depth + 1))
                return false;
        } while (take(','));
        return take(']');
    }

    bool value(int depth) {
        // Level 64 is still read; level 65 fails the whole scan, not just this branch.
        if (depth > maximumDepth)
            return false;
        skipSpace();
        if (peek('{'))
            return object(depth, -1);
        if (peek('['))
            return array(depth);
        if (peek('"'))
            return string(nullptr);
        return scalar();
    }

    // `matched` is how many names of the path lead here (-1: off the path).
    bool object(int depth, int matched) {
        if (depth > maximumDepth || !take('{'))
            return false;
        // An empty path selects the top-level object, as 0 equals its size. The first object
        // reached at the full path wins; a later one under a repeated name is parsed but adds
        // nothing.
        const bool collect = matched == int(_path.size()) && !_collected;
        if (collect)
            _collected = true;
        if (take('}'))
            return true;
        do {
            QString name;
            if (!string(&name) || !take(':'))
                return false;
            // A repeated name keeps its first position.
            if (collect && !_found.contains(name))
                _found << name;
            const bool onPath =
                matched >= 0 && matched < int(_path.size()) && name == _path.at(matched);
            // When the path's name holds something other than an object, value() steps over it and
            // nothing is collected there.
            if (onPath && peek('{')) {
                if (!object(depth + 1, matched + 1))
                    return false;
            } else if (!value(depth + 1)) {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    const char* _at;
    const char* _end;
    const QStringList& _path;
    QStringList _found;
    bool _collected = false;
};

} // namespace

namespace JsonMemberOrder {

QStringList names(const QByteArray& text, const QStringList& path) {
    return Scanner(text, path).run();
}

} // namespace JsonMemberOrder
