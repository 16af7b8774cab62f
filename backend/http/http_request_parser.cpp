/*
 * Decides from the bytes received so far whether a whole HTTP request has arrived, is still
 * incomplete or must be refused. The parser keeps no state between calls: the caller passes its
 * whole buffer each time, and an unfinished request is parsed from its start again. The head is
 * found and checked first, then the body length it announces, so a refusal does not wait for the
 * body. After a complete request the caller removes the consumed bytes, and whatever follows them
 * belongs to the next one.
 */
#include "http/http_request_parser.h"

#include <algorithm>

namespace {
using Result = HttpRequestParser::Result;

Result refused(int status, const char* errorCode, const char* message) {
    Result result;
    result.outcome = HttpRequestParser::Outcome::Refused;
    result.status = status;
    result.errorCode = QString::fromLatin1(errorCode);
    result.message = QString::fromLatin1(message);
    return result;
}

Result malformed(const char* message) {
    return refused(400, "BAD_REQUEST", message);
}

// RFC 9110 token characters (method and field names).
bool isToken(QByteArrayView text) {
    static constexpr QByteArrayView extra = "!#$%&'*+-.^_`|~";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.contains(c);
    });
}

// Visible characters, spaces and tabs (and octets above 127): what a field value may hold.
bool isFieldValue(QByteArrayView text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, an octet such as 0xE9 would be -23 and be taken for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

// Accepts a path with an optional query only; "*" and absolute URLs fail on the first character,
// and spaces or non-ASCII octets must come percent-encoded.
bool isTarget(QByteArrayView text) {
    return text.startsWith('/') && std::all_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte > 0x20 && byte < 0x7f;
           });
}

// The end of the head (index just after its blank line) or -1. Lines may end in CRLF or LF.
qsizetype headEnd(const QByteArray& buffer, qsizetype limit) {
    const qsizetype scan = std::min(buffer.size(), limit);
    // Looks for a line feed followed by an empty line. In "GET / HTTP/1.1\r\n\r\n" the first line
    // feed is at 15, CRLF follows at 16 and 17, and the result is 18.
    for (qsizetype i = buffer.indexOf('\n'); i >= 0 && i < scan; i = buffer.indexOf('\n', i + 1)) {
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n')
            return i + 2;
        if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}
} // namespace

HttpRequestParser::Result HttpRequestParser::parse(const QByteArray& buffer) const {
    // Blank lines before a request are ignored (RFC 9112 2.2).
    qsizetype start = 0;
    while (start < buffer.size() && (buffer[start] == '\r' || buffer[start] == '\n'))
        ++start;
    const QByteArray data = start > 0 ? buffer.mid(start) : buffer;
    const qsizetype end = headEnd(data, _limits.maxHeadBytes);
    if (end < 0) {
        if (data.size() > _limits.maxHeadBytes)
            return refused(431, "HEADERS_TOO_LARGE", "Request header fields too large");
        return {};
    }
    // The search bounds only the first line feed, so the blank line after it can end up to two
    // bytes past the limit.
    if (end > _limits.maxHeadBytes)
        return refused(431, "HEADERS_TOO_LARGE", "Request header fields too large");

    QList<QByteArray> lines = data.left(end).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // The blank line and the piece after the last line feed leave empty entries at the end, which
    // would otherwise fail as header fields.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return malformed("Empty request");

    const QList<QByteArray> requestLine = lines.first().split(' ');
    // Splitting at each single space means a doubled one yields a fourth, empty part and is
    // refused.
    if (requestLine.size() != 3)
        return malformed("Malformed request line");
    Result result;
    IncomingRequest& request = result.request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    const QByteArray& version = requestLine[2];
    if (!isToken(request.method))
        return malformed("Malformed method");
    if (!isTarget(request.target))
        return malformed("Malformed request target");
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return refused(505, "HTTP_VERSION_NOT_SUPPORTED", "HTTP version not supported");

    if (lines.size() - 1 > _limits.maxHeaderFields)
        return refused(431, "HEADERS_TOO_LARGE", "Too many header fields");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Covers both a line without a colon (-1) and an empty name (0).
        if (colon <= 0)
            return malformed("Malformed header field");
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A name followed by white space, or a folded continuation line, is refused outright.
        if (!isToken(name) || !isFieldValue(value))
            return malformed("Malformed header field");
        request.headers.append({name, value});
    }

    // Only Content-Length marks where a body ends here; ignoring a chunked body would leave its
    // bytes to be read as the next request.
    if (!request.header("Transfer-Encoding").isEmpty())
        return refused(411, "LENGTH_REQUIRED", "Send the body with a Content-Length");
    qint64 bodyLength = 0;
    bool lengthSeen = false;
    for (const auto& [name, value] : std::as_const(request.headers)) {
        if (QByteArrayView(name).compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Eighteen digits always fit a qint64, so the conversion cannot overflow; signs and lists
        // such as "5, 5" are refused.
        const bool digits =
            !value.isEmpty() && value.size() <= 18 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            return malformed("Malformed Content-Length");
        const qint64 length = value.toLongLong();
        // Repeated equal lengths pass. The flag is needed because 0 is a valid first value: "0"
        // followed by "5" must conflict.
        if (lengthSeen && length != bodyLength)
            return malformed("Conflicting Content-Length fields");
        bodyLength = length;
        lengthSeen = true;
    }
    if (bodyLength > _limits.maxBodyBytes)
        return refused(413, "PAYLOAD_TOO_LARGE", "Request body too large");

    const QByteArray connection = request.header("Connection").toLower();
    // HTTP/1.1 connections stay open unless told to close, HTTP/1.0 ones close unless told to stay
    // open.
    request.keepAlive =
        version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");

    if (data.size() - end < bodyLength)
        return {};
    request.body = data.mid(end, bodyLength);
    result.outcome = Outcome::Complete;
    // Skipped leading blank lines count too: 2 bytes of them, a head of 18 and no body give 20.
    result.consumed = start + end + bodyLength;
    return result;
}
