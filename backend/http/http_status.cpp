/*
 * Turns a numeric HTTP status into its wording and into the complete first line of an answer. The
 * line builder takes its phrase from the switch, so a code added there changes both results.
 */
#include "http/http_status.h"

namespace HttpStatus {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // An unlisted code still gives a well-formed line: 418 becomes "HTTP/1.1 418 Status" plus the
    // line end.
    default:
        return "Status";
    }
}

QByteArray statusLine(int status) {
    // Ends with a single CRLF, so header fields can be appended directly.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

} // namespace HttpStatus
