/*
 * Compares the held Control, Alt and Meta keys exactly, so an extra one makes a shortcut fail.
 */
#include "app/back_keys.h"

namespace {

// Shift and the keypad flag do not change what these keys mean.
Qt::KeyboardModifiers meaningful(int modifiers) {
    return Qt::KeyboardModifiers(modifiers) &
           (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

bool BackKeys::isBack(int key, int modifiers) {
    const Qt::KeyboardModifiers held = meaningful(modifiers);
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return held == Qt::NoModifier;
    case Qt::Key_Left:
        // Alt+Shift+Left still counts because Shift is masked out; Ctrl+Alt+Left does not.
        return held == Qt::AltModifier;
    default:
        return false;
    }
}

bool BackKeys::isRefresh(int key, int modifiers) {
    const Qt::KeyboardModifiers held = meaningful(modifiers);
    if (key == Qt::Key_F5 || key == Qt::Key_Refresh)
        return held == Qt::NoModifier;
    // Plain R is ordinary typing, so this key needs Control and nothing else.
    return key == Qt::Key_R && held == Qt::ControlModifier;
}
