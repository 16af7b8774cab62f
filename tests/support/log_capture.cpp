/*
 * Records Qt log messages by installing a message handler for the lifetime of an object. Qt
 * accepts only a plain function there, so a static function finds the object through a file-wide
 * pointer, stores the line and passes the message on.
 */
#include "log_capture.h"

#include <QLoggingCategory>

namespace {
LogCapture* current = nullptr;
}

LogCapture::LogCapture() : _outer(current) {
    // Set before the handler goes in, so the first message already finds its object.
    current = this;
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    _previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(_previous);
    current = _outer;
    if (!current)
        QLoggingCategory::setFilterRules(QString());
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current) {
        current->_lines.append(QString::fromUtf8(context.category ? context.category : "default") +
                               QStringLiteral(": ") + message);
        if (current->_previous)
            current->_previous(type, context, message);
    }
}

bool LogCapture::contains(const QString& text) const {
    return count(text) > 0;
}

// Counts matching lines, not occurrences: a text found twice in one line adds one.
int LogCapture::count(const QString& text) const {
    int found = 0;
    for (const auto& line : _lines)
        if (line.contains(text))
            ++found;
    return found;
}

QStringList LogCapture::linesOf(const QString& category) const {
    QStringList result;
    // The separator is part of the prefix, so "vpn" does not pick up lines of "vpn.probe".
    const QString prefix = category + QStringLiteral(": ");
    for (const auto& line : _lines)
        if (line.startsWith(prefix))
            result.append(line.mid(prefix.size()));
    return result;
}
