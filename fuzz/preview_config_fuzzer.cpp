// The configuration text as the log shows it: whatever the backend sent, nothing but the name
// of a private or pre-shared key line may reach the preview.
#include "fuzz_support.h"

#include "services/vpn_service.h"

#include <QStringList>

namespace {

// Gives the length of the key name that starts the line, or 0 for a line that needs no hiding. It
// is a prefix match in any letter case, so `privatekey=abc` gives 10.
qsizetype secretNameLength(const QString& trimmed) {
    for (const auto name : {QLatin1String("PrivateKey"), QLatin1String("PresharedKey")})
        if (trimmed.startsWith(name, Qt::CaseInsensitive))
            return name.size();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString config = Fuzz::text(data, size);
    const QStringList lines = config.split(QLatin1Char('\n'));
    const QStringList preview = VpnService::previewConfig(config).split(QLatin1Char('\n'));
    // Must come before the loop, which uses one index for both lists.
    Fuzz::require(lines.size() == preview.size(), "the preview has another number of lines");
    const QString indent(5, QLatin1Char(' '));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Fuzz::require(preview[i].startsWith(indent), "a preview line without its indent");
        const qsizetype name = secretNameLength(lines[i].trimmed());
        if (name == 0)
            continue;
        QString shown = preview[i].mid(indent.size());
        // The longer ending is tried first because it also ends with the shorter one. Cutting only
        // ` <hidden>` from `PrivateKey = <hidden>` would leave `PrivateKey =`, 12 characters
        // against the 10 allowed.
        for (const auto hidden : {QLatin1String(" = <hidden>"), QLatin1String(" <hidden>")}) {
            if (shown.endsWith(hidden)) {
                shown.chop(hidden.size());
                break;
            }
        }
        // Compares lengths only: whatever remains may be no longer than the name itself.
        Fuzz::require(shown.trimmed().size() <= name, "more than a key's name reached the preview");
    }
    return 0;
}
