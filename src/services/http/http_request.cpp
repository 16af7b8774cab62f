/*
 * Finds, replaces and removes request headers in an ordered list, ignoring letter case in names; a
 * lookup returns the first match.
 */
#include "services/http/http_request.h"

#include <algorithm>

namespace {
bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    // Removes all entries of that name, so exactly one is left, at the end.
    removeHeader(name);
    headers.append({name, value});
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

void HttpRequest::removeHeader(const QByteArray& name) {
    headers.removeIf([&name](const auto& entry) { return sameName(entry.first, name); });
}
