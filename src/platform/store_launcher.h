#pragma once

#include <QString>

#include <optional>

// Opens a store link in an external application. False when there is no link, it does not
// parse, it is not an https link, or nothing took it.
bool openStoreUrl(const std::optional<QString>& url);
