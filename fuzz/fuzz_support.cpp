/*
 * Turns the fuzzer's raw input into the forms the targets read, and supplies their check and fixed
 * time. Sizes are passed explicitly, so zero bytes inside the input do not cut it short.
 */
#include "fuzz_support.h"

#include "services/http/http_codec.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QJsonValue responseBody(const std::uint8_t* data, std::size_t size) {
    return HttpCodec::decodeBody(QByteArrayLiteral("application/json"), bytes(data, size));
}

void require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Aborting rather than throwing keeps a target's own catch blocks from hiding the failure.
    std::abort();
}

QDateTime FixedClock::now() const {
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
}

} // namespace Fuzz
