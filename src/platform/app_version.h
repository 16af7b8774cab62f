#pragma once

#include <QString>

#include <functional>
#include <optional>

// The running application's version name and build number. The desktop build has them compiled
// in; a test may put another source in place.
struct AppVersion {
    QString name;
    QString buildNumber;
};

class AppVersionQuery {
public:
    using Source = std::function<std::optional<AppVersion>()>;

    // None when the version cannot be told.
    static std::optional<AppVersion> current();
    // Replaces the source; an empty one restores the compiled-in version.
    static void replace(Source source);
};
