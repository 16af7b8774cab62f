// The reference backend's reading of a connection's bytes: whatever arrives, the parser asks for
// more, refuses with one of its statuses, or gives a request within the limits and says how much
// of the buffer it took; fed again with the rest, it goes on the same way.
#include "fuzz_support.h"

#include "http/http_request_parser.h"

namespace {
const HttpRequestParser::Limits kLimits{512, 16, 1024};

void checkResult(const HttpRequestParser::Result& result, const QByteArray& buffer) {
    using Outcome = HttpRequestParser::Outcome;
    switch (result.outcome) {
    case Outcome::NeedMore:
        // Asking for more of a buffer already past every limit would stall the connection.
        Fuzz::require(buffer.size() <= kLimits.maxHeadBytes + kLimits.maxBodyBytes + 2,
                      "more asked for past the limits");
        break;
    case Outcome::Refused:
        Fuzz::require(QList<int>{400, 411, 413, 431, 505}.contains(result.status),
                      "a refusal with an unexpected status");
        Fuzz::require(!result.errorCode.isEmpty(), "a refusal without an error code");
        break;
    case Outcome::Complete:
        Fuzz::require(result.consumed > 0 && result.consumed <= buffer.size(),
                      "a request that took more than the buffer");
        Fuzz::require(result.request.body.size() <= kLimits.maxBodyBytes, "a body over the limit");
        Fuzz::require(result.request.headers.size() <= kLimits.maxHeaderFields,
                      "more header fields than allowed");
        Fuzz::require(result.request.target.startsWith('/'), "a target outside origin form");
        Fuzz::require(!result.request.method.isEmpty(), "a request without a method");
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HttpRequestParser parser(kLimits);
    QByteArray buffer = Fuzz::bytes(data, size);
    // A pipeline: read requests off the front until the parser wants more or refuses.
    for (int round = 0; round < 64; ++round) {
        const HttpRequestParser::Result result = parser.parse(buffer);
        checkResult(result, buffer);
        if (result.outcome != HttpRequestParser::Outcome::Complete)
            break;
        buffer.remove(0, result.consumed);
    }
    return 0;
}
