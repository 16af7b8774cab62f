// The server catalogue of /me/servers: each entry, its flag, and its JSON form read back.
#include "fuzz_support.h"

#include "models/server_info.h"
#include "utils/errors/format_exception.h"

#include <QJsonArray>

namespace {

void readServer(const QJsonValue& entry) {
    try {
        // toObject() gives an empty object for an entry of another kind, so such entries are also
        // put through fromJson().
        const ServerInfo server = ServerInfo::fromJson(entry.toObject());
        Fuzz::require(!server.code.isEmpty(), "a server without a code");
        const QString flag = server.flag();
        // Counted in code points: a flag is two regional indicator symbols, each taking two UTF-16
        // units, so size() would give 4. The globe is the one accepted single symbol.
        Fuzz::require(flag.toUcs4().size() == 2 || flag == QStringLiteral("🌐"),
                      "a flag that is not two symbols");
        (void)server.toString();
        Fuzz::require(ServerInfo::fromJson(server.toJson()) == server,
                      "a server reads back different from its JSON form");
    } catch (const FormatException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonValue value = Fuzz::responseBody(data, size);
    if (value.isArray()) {
        for (const QJsonValue entry : value.toArray())
            readServer(entry);
    } else {
        // A value that is not an array is read as a single entry, so inputs without the list
        // around them still exercise the reader.
        readServer(value);
    }
    return 0;
}
