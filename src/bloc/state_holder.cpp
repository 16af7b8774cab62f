/*
 * Implements closing a holder once and reading the projection and kind of a holder known only as a
 * QObject.
 */
#include "bloc/state_holder.h"

#include "bloc/holder_contract.h"

void StateHolder::close() {
    if (_closed)
        return;
    // Set before onClose(), so a close() made from inside it returns at once.
    _closed = true;
    onClose();
}

QVariantMap holderState(const QObject* holder) {
    const auto* stateHolder = qobject_cast<const StateHolder*>(holder);
    return stateHolder ? stateHolder->projection() : QVariantMap{};
}

QString holderKind(const QObject* holder) {
    return kindOf(holderState(holder));
}

QString kindOf(const QVariantMap& projection) {
    return projection.value(kindKey).toString();
}
