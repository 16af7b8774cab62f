/*
 * Keeps one process-wide font family, which each new ThemeBridge reads once to build its theme.
 */
#include "app/theme_bridge.h"

namespace {
QString& appliedFamily() {
    static QString family = QStringLiteral("Tajawal");
    return family;
}
} // namespace

ThemeBridge::ThemeBridge(QObject* parent)
    : QObject(parent), _theme(buildAppTheme(appliedFamily())) {}

void ThemeBridge::setFontFamily(const QString& family) {
    appliedFamily() = family;
}
