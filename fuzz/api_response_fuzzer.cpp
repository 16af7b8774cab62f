// A response body as the backend (or anything in between) may send it: the envelope, its views,
// the server failure built from it and the Arabic text the user would see.
#include "fuzz_support.h"

#include "models/api_response.h"
#include "services/http/api_errors.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/format_exception.h"
#include "utils/errors/register_error_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonValue body = Fuzz::responseBody(data, size);
    const std::optional<ApiResponse> envelope = ApiResponse::tryParse(body);
    if (envelope) {
        try {
            (void)envelope->dataAsMap();
            // Reached only when dataAsMap() did not throw. A FormatException is an accepted
            // refusal, while a failed require() aborts and so cannot be swallowed by the catch.
            Fuzz::require(envelope->data().has_value() && envelope->data()->isObject(),
                          "dataAsMap accepted something that is not an object");
        } catch (const FormatException&) {
        }
        try {
            (void)envelope->dataAsList();
            Fuzz::require(envelope->data().has_value() && envelope->data()->isArray(),
                          "dataAsList accepted something that is not a list");
        } catch (const FormatException&) {
        }
        (void)envelope->errorCode();
        // QJsonObject keeps its keys sorted, so the order in which the fields were sent can be
        // recovered only from the raw text.
        const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
        if (const auto fields = envelope->fieldErrors(text)) {
            const auto sorted = envelope->fieldErrors();
            // Only presence and number are compared, since the two results may differ in order.
            // Testing `sorted` first keeps an empty optional from being dereferenced.
            Fuzz::require(sorted && sorted->size() == fields->size(),
                          "the body's order changed which fields there are");
            for (const auto& [name, message] : *fields)
                (void)RegisterErrorMessages::tryTranslate(message);
        }
        (void)RegisterErrorMessages::tryTranslate(envelope->msg());
    }

    // Outside the envelope check on purpose: bodies that are no envelope must also yield a failure
    // with text, for a client error as well as a server error.
    for (const int status : {400, 500}) {
        HttpResponse response;
        response.status = status;
        // The decoded value and the raw bytes come from the same input, so the two views of the
        // response agree.
        response.data = body;
        response.body = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
        const ServerException failure = ApiErrors::fromResponse(response);
        Fuzz::require(!failure.toString().isEmpty(), "a server failure without text");
        Fuzz::require(!ErrorMessages::of(failure).isEmpty(), "a failure without a message");
    }
    return 0;
}
