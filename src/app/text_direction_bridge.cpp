/*
 * Converts the plain integer QML passes into a layout direction; fallbacks other than
 * Qt::RightToLeft count as left-to-right.
 */
#include "app/text_direction_bridge.h"

#include "utils/text/text_direction.h"

int TextDirectionBridge::of(const QString& text, int fallback) const {
    const auto fallbackDirection = fallback == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    return directionForText(text, fallbackDirection);
}
