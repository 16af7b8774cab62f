#pragma once

#include <QString>

#include <exception>

// The one place where any failure becomes the Arabic sentence shown to the user.
class ErrorMessages {
public:
    static QString of(const std::exception_ptr& error);
    static QString of(const std::exception& error);
    // Whether `code` is a key of the error-code table (exact, case-sensitive).
    static bool hasCode(const QString& code);
};
