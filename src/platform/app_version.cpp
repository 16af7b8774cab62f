/*
 * Answers the version query from an installed source or, without one, from the values compiled
 * into the build.
 */
#include "platform/app_version.h"

#include "build_settings.h"

namespace {

AppVersionQuery::Source& source() {
    static AppVersionQuery::Source installed;
    return installed;
}

std::optional<AppVersion> compiledIn() {
    const QString name = QString::fromUtf8(BuildSettings::versionName);
    if (name.isEmpty())
        return std::nullopt;
    return AppVersion{name, QString::fromUtf8(BuildSettings::buildNumber)};
}

} // namespace

std::optional<AppVersion> AppVersionQuery::current() {
    // An empty std::function tests as false and selects the compiled-in version; otherwise the
    // second pair of parentheses calls the installed source.
    return source() ? source()() : compiledIn();
}

void AppVersionQuery::replace(Source replacement) {
    source() = std::move(replacement);
}
