#pragma once

#include <QByteArray>
#include <QString>

// Overwrites a copy of a secret before its memory goes back to the heap. Only a copy that is
// not shared is overwritten; a shared one is released, and its last holder wipes it.
namespace SecretWipe {

inline void wipe(QString& text) {
    if (text.isDetached())
        text.fill(QChar(0));
    text.clear();
}

inline void wipe(QByteArray& bytes) {
    if (bytes.isDetached())
        bytes.fill('\0');
    bytes.clear();
}

} // namespace SecretWipe
