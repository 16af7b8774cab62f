/*
 * Keeps one notice and its timer: showing replaces the text and restarts the four seconds, and
 * hide() ends it early or on timeout.
 */
#include "app/notice_center.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNoticeCenter, "NoticeCenter")

NoticeCenter::NoticeCenter(Clock& clock, QObject* parent)
    : QObject(parent), _timer(clock.createTimer()) {
    _timer->setSingleShot(true);
    connect(_timer.get(), &Timer::timeout, this, &NoticeCenter::hide);
}

void NoticeCenter::show(const QString& text, bool failure) {
    _text = text;
    _failure = failure;
    _shown = true;
    ++_serial;
    _timer->start(showDuration);
    qCDebug(lcNoticeCenter).noquote() << (failure ? "❌" : "ℹ️") << text;
    emit changed();
}

void NoticeCenter::hide() {
    _timer->stop();
    if (!_shown)
        return;
    // Text and failure flag are kept, so a disappearing notice retains its wording and colour.
    _shown = false;
    emit changed();
}
