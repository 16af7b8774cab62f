#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>

// One HTTP/1.1 request as read off a connection: the request line, the header fields in their
// order and the whole body.
struct IncomingRequest {
    QByteArray method; // as sent, e.g. "GET"
    QByteArray target; // origin form: path and optional "?query", still percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;
    bool keepAlive = true; // the connection may carry another request after the answer

    // The value of the first header with this name (letter case ignored); empty when absent.
    QByteArray header(QByteArrayView name) const;
    QByteArray path() const {
        const qsizetype mark = target.indexOf('?');
        return mark < 0 ? target : target.left(mark);
    }
    QByteArray query() const {
        const qsizetype mark = target.indexOf('?');
        return mark < 0 ? QByteArray() : target.mid(mark + 1);
    }
};
