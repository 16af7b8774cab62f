#include "app/scoped_holder.h"

#include "app/holder_provider.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcScopedHolder, "ScopedHolder")

ScopedHolder::ScopedHolder(QObject* parent) : QObject(parent) {}

ScopedHolder::~ScopedHolder() {
    release();
}

void ScopedHolder::setType(const QString& type) {
    if (type == _type)
        return;
    if (_holder) {
        qCWarning(lcScopedHolder) << "⚠️ type is fixed once the holder exists";
        return;
    }
    _type = type;
    emit typeChanged();
}

QVariantMap ScopedHolder::state() const {
    return _holder ? _holder->projection() : QVariantMap{};
}

void ScopedHolder::componentComplete() {
    HolderProvider* provider = HolderProvider::installed();
    if (!provider || _type.isEmpty()) {
        qCWarning(lcScopedHolder) << "❌ no provider or type for a screen's holder";
        return;
    }
    _holder = provider->make(_type);
    if (!_holder)
        return;
    connect(_holder.get(), &StateHolder::stateChanged, this, &ScopedHolder::stateChanged);
    emit holderChanged();
    emit stateChanged();
}

void ScopedHolder::release() {
    if (!_holder)
        return;
    disconnect(_holder.get(), nullptr, this, nullptr);
    _holder->close();
    // The screen may go away while the holder is still delivering a state change (a success
    // that leads the navigator away); the object itself is deleted once that has unwound.
    QTimer::singleShot(0, [last = std::move(_holder)] {});
}
