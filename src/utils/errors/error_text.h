#pragma once

#include <QString>

#include <exception>

// A failure's developer text for log lines: an ApiException's own text form ("NetworkException:
// ..."), what() of any other exception. Never for the user; ErrorMessages::of is.
QString errorText(const std::exception_ptr& error);
