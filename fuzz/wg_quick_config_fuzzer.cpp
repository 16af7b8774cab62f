// A wg-quick text as zelmora-tunneld receives it from a client. What it hands to `wg setconf` is
// rebuilt from checked values only: no hook, no unknown key, nothing that reads differently
// when read again.
#include "fuzz_support.h"

#include "wg_quick_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = Fuzz::text(data, size);
    const WgQuickParseResult result = parseWgQuickConfig(text);
    if (!result.config) {
        Fuzz::require(!result.error.isEmpty(), "a refusal without a reason");
        return 0;
    }
    const WgQuickConfig& config = *result.config;
    const QByteArray setconf = config.setconfText();
    static const QList<QByteArray> allowed{
        "[Interface]", "[Peer]",       "PrivateKey", "ListenPort", "FwMark",
        "PublicKey",   "PresharedKey", "Endpoint",   "AllowedIPs", "PersistentKeepalive"};
    for (const QByteArray& line : setconf.split('\n')) {
        if (line.isEmpty())
            continue;
        const QByteArray key = line.contains('=') ? line.left(line.indexOf('=')).trimmed() : line;
        Fuzz::require(allowed.contains(key), "setconf text holds a key wg does not know");
        for (const char c : line)
            Fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                          "setconf text holds a control character");
    }
    // The rebuilt text is itself a configuration that reads to the same setconf text.
    const WgQuickParseResult again = parseWgQuickConfig(QString::fromUtf8(setconf));
    Fuzz::require(again.config.has_value(), "the rebuilt text is refused");
    Fuzz::require(again.config->setconfText() == setconf, "the rebuilt text reads differently");
    (void)config.routedPrefixes();
    return 0;
}
