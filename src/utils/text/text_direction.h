#pragma once

#include <QString>
#include <Qt>

// The direction of a single text field, decided by the first character of its content:
// right-to-left when it is Hebrew or Arabic, left-to-right otherwise; `fallback` only for
// empty or blank text.
Qt::LayoutDirection directionForText(const QString& text,
                                     Qt::LayoutDirection fallback = Qt::LeftToRight);
