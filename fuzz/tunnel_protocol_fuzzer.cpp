// A client's byte stream to zelmora-tunneld: split into bounded lines, each read as a request.
// Every request, however malformed, must get an answer line of valid JSON.
#include "fuzz_support.h"

#include "tunnel_protocol.h"

#include <QJsonDocument>

namespace {

void checkAnswer(const QByteArray& answer) {
    Fuzz::require(answer.endsWith('\n') && answer.count('\n') == 1, "an answer is not one line");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    Fuzz::require(error.error == QJsonParseError::NoError && document.isObject(),
                  "an answer is not a JSON object");
}

void readStream(TunnelProtocol::LineReader& reader, const QByteArray& stream, qsizetype limit) {
    // The stream arrives in pieces: cut it where the data says, as a socket might.
    qsizetype at = 0;
    while (at < stream.size()) {
        const qsizetype piece = 1 + static_cast<unsigned char>(stream[at]) % 97;
        for (const auto& line : reader.feed(stream.mid(at, piece))) {
            Fuzz::require(line.tooLong || line.text.size() <= limit,
                          "a line longer than the limit");
            Fuzz::require(!line.text.contains('\n'), "a line with a line feed inside");
            if (line.tooLong) {
                checkAnswer(TunnelProtocol::errorAnswer(QJsonValue(), QStringLiteral("too long")));
                continue;
            }
            const TunnelProtocol::ParsedRequest parsed = TunnelProtocol::parseRequest(line.text);
            Fuzz::require(parsed.request.has_value() != !parsed.error.isEmpty(),
                          "a request both read and refused, or neither");
            const QJsonValue id = parsed.request ? parsed.request->id : parsed.id;
            checkAnswer(parsed.request ? TunnelProtocol::answer(id)
                                       : TunnelProtocol::errorAnswer(id, parsed.error));
        }
        at += piece;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray stream = Fuzz::bytes(data, size);
    TunnelProtocol::LineReader small(64);
    readStream(small, stream, 64);
    TunnelProtocol::LineReader normal;
    readStream(normal, stream, TunnelProtocol::maxLineLength);
    return 0;
}
