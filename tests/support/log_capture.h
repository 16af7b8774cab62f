#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

// Captures every log message (all categories and levels, Qt's own included) while it lives,
// as "<category>: <message>" lines. Messages still go to the previous handler.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return _lines; }
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    // Lines of one category with the category prefix removed.
    QStringList linesOf(const QString& category) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList _lines;
    QtMessageHandler _previous;
    LogCapture* _outer;
};
