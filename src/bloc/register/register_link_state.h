#pragma once

#include <QString>

#include <variant>

// Nothing requested, or the last result has been handled.
struct RegisterLinkInitial {
    bool operator==(const RegisterLinkInitial&) const = default;
};
// The bot link is being requested.
struct RegisterLinkLoading {
    bool operator==(const RegisterLinkLoading&) const = default;
};
// The bot link, beginning with "http".
struct RegisterLinkReady {
    QString link;
    bool operator==(const RegisterLinkReady&) const = default;
};
// Arabic text for the failure.
struct RegisterLinkFailure {
    QString message;
    bool operator==(const RegisterLinkFailure&) const = default;
};

using RegisterLinkState =
    std::variant<RegisterLinkInitial, RegisterLinkLoading, RegisterLinkReady, RegisterLinkFailure>;
