#include "app/startup_marks.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcStartupMarks, "StartupMarks", QtWarningMsg)

StartupMarks::StartupMarks() {
    _clock.start();
}

bool StartupMarks::enabled() const {
    return lcStartupMarks().isInfoEnabled();
}

void StartupMarks::mark(const QString& what) {
    if (!enabled())
        return;
    const qint64 now = _clock.elapsed();
    qCInfo(lcStartupMarks).noquote()
        << QStringLiteral("%1 ms (+%2) %3").arg(now, 4).arg(now - _last, 3).arg(what);
    _last = now;
}

void StartupMarks::markFirstFrame(QQuickWindow& window) {
    if (!enabled())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this, connection] {
            QObject::disconnect(*connection);
            mark(QStringLiteral("first frame shown"));
        });
}
