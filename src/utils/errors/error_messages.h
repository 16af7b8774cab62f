#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <optional>

// The one place where any failure becomes the Arabic sentence shown to the user.
class ErrorMessages {
    Q_DECLARE_TR_FUNCTIONS(ErrorMessages)

public:
    static QString of(const std::exception_ptr& error);
    static QString of(const std::exception& error);
    // Whether `code` is a key of the error-code table (exact, case-sensitive).
    static bool hasCode(const QString& code);
    // The table's text for `code`, none when it is not a key.
    static std::optional<QString> forCode(const QString& code);

    // The session's end, also the table's text for the codes of a spent sign-in.
    static QString sessionEnded();
    // The fixed texts outside the table.
    static QString timedOut();
    static QString noConnection();
    static QString serverUnavailable();
    static QString invalidData();
    static QString unexpected();
};
