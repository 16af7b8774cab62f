#pragma once

#include <QElapsedTimer>
#include <QString>

class QQuickWindow;

// Where the start goes: each mark logs the milliseconds since main() began and since the mark
// before, and the processor time the process has used, under the logging category "StartupMarks",
// which is off unless asked for (QT_LOGGING_RULES="StartupMarks.info=true"). The first frame the
// window shows is the last mark.
class StartupMarks {
public:
    StartupMarks();

    void mark(const QString& what);
    // Marks the window's first shown frame once.
    void markFirstFrame(QQuickWindow& window);
    bool enabled() const;

private:
    QElapsedTimer _clock;
    qint64 _last = 0;
};
