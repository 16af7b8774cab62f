#pragma once

#include <QUrl>

#include <memory>

// Opens a URI in an external application: the browser, the mail program or whatever is
// registered for the scheme; never in a view inside this application.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    // Whether some application took the URI.
    virtual bool open(const QUrl& url) = 0;

    // The process-wide opener: the desktop's unless replaced.
    static LinkOpener& current();
    // Replaces the process-wide opener (tests record and refuse links); nullptr restores the
    // desktop's.
    static void replace(std::shared_ptr<LinkOpener> opener);
};

// QDesktopServices::openUrl.
class DesktopLinkOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override;
};

// Opens `url` with the current opener; an opener that throws counts as a refusal.
bool openExternalLink(const QUrl& url) noexcept;
