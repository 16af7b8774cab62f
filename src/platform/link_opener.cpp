/*
 * Hands links to a replaceable process-wide opener and turns every way of failing into false.
 * openExternalLink asks current() on each call, so a replacement takes effect with the next link.
 */
#include "platform/link_opener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLinkOpener, "LinkOpener")

namespace {

std::shared_ptr<LinkOpener>& replacement() {
    static std::shared_ptr<LinkOpener> opener;
    return opener;
}

} // namespace

LinkOpener& LinkOpener::current() {
    // The reference returned for a replacement lives only as long as some shared_ptr holds that
    // opener, so it must not be kept across replace().
    if (const auto& opener = replacement())
        return *opener;
    static DesktopLinkOpener desktop;
    return desktop;
}

void LinkOpener::replace(std::shared_ptr<LinkOpener> opener) {
    replacement() = std::move(opener);
}

bool DesktopLinkOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// An exception leaving a noexcept function would end the process, hence the catch-all behind the
// typed one. Log lines name only the scheme, so the rest of the link stays out of them.
bool openExternalLink(const QUrl& url) noexcept {
    try {
        const bool opened = LinkOpener::current().open(url);
        if (!opened)
            qCWarning(lcLinkOpener).noquote()
                << "⚠️ no application opened a" << url.scheme() << "link";
        return opened;
    } catch (const std::exception& e) {
        qCWarning(lcLinkOpener).noquote()
            << "❌ opening a" << url.scheme() << "link failed:" << e.what();
    } catch (...) {
        qCWarning(lcLinkOpener).noquote() << "❌ opening a" << url.scheme() << "link failed";
    }
    return false;
}
