#pragma once

#include <QString>

// The last guard between a key and a log line or an answer: every text the service sends or
// logs passes through here, so a key - or most of one - that slipped into a message never
// leaves the process.
namespace KeyMask {

// The text with every run of Base64 characters long enough to be (part of) a key replaced by
// "<key>".
QString masked(const QString& text);

// Routes every log message of the process through masked().
void guardLogOutput();

} // namespace KeyMask
