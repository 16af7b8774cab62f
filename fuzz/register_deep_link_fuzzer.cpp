// The route name a zelmora: link arrives as, and the Base64 names inside it.
#include "fuzz_support.h"

#include "utils/links/register_deep_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name = Fuzz::text(data, size);
    const bool route = RegisterDeepLink::isRegisterRoute(name);
    if (const auto link = RegisterDeepLink::tryParse(name)) {
        Fuzz::require(route, "a link read from a route that is not the registration route");
        Fuzz::require(!link->key().isEmpty(), "a link without a key");
        for (const QChar c : link->key())
            Fuzz::require(c.unicode() >= 0x20 && c.unicode() != 0x7F,
                          "a key with a control character");
        // What the text form adds to the names must not hold the key.
        QString added = link->toString();
        for (const QString& part : {link->firstName(), link->lastName()})
            if (!part.isEmpty())
                added.replace(part, QStringLiteral("\n"));
        for (const QString& fixed :
             {QStringLiteral("RegisterDeepLink(key: "), QStringLiteral(" chars, ")})
            added.replace(fixed, QStringLiteral("\n"));
        Fuzz::require(link->key().size() < 4 || !added.contains(link->key()),
                      "the text form shows the key");
    }
    (void)RegisterDeepLink::decodeBase64UrlSafe(name);
    return 0;
}
