#pragma once

#include <QString>

#include <exception>

// The text form of a caught failure for a log line: ApiException's toString, "FormatException: "
// and the message for format errors, what() for any other std::exception.
QString exceptionText(const std::exception_ptr& error);
