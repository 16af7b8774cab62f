/*
 * Finds a header by linear scan; an empty value looks like absence.
 */
#include "http/incoming_request.h"

QByteArray IncomingRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
