#pragma once

#include "http/incoming_request.h"

#include <QByteArray>
#include <QString>

// Reads one request from the front of a connection's buffer without trusting anything in it.
// Limits are checked before anything large is kept: the head (request line and header fields)
// must fit in `maxHeadBytes`, and a body is accepted only with a Content-Length up to
// `maxBodyBytes`, so an oversized body is refused before it is read.
class HttpRequestParser {
public:
    struct Limits {
        qsizetype maxHeadBytes = 16 * 1024;
        int maxHeaderFields = 100;
        qsizetype maxBodyBytes = 64 * 1024;
    };

    enum class Outcome { NeedMore, Complete, Refused };
    struct Result {
        Outcome outcome = Outcome::NeedMore;
        IncomingRequest request; // with Complete
        qsizetype consumed = 0;  // bytes of the buffer that the request took, with Complete
        int status = 0;          // with Refused: the HTTP status to answer before closing
        QString errorCode;
        QString message;
    };

    explicit HttpRequestParser(Limits limits) : _limits(limits) {}

    Result parse(const QByteArray& buffer) const;

private:
    Limits _limits;
};
