/*
 * Fills a rounded rectangle with a two-colour gradient and strokes an optional border; changed is
 * tied to update(), so a property change leads to a new paint().
 */
#include "painted/gradient_rect.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

GradientRect::GradientRect(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &GradientRect::changed, this, [this] { update(); });
}

void GradientRect::paint(QPainter* painter) {
    const QRectF area = boundingRect();
    if (area.isEmpty())
        return;
    // On a 200×100 item the default start {1, -1} becomes (200, 0), the top right corner, and the
    // end {-1, 1} becomes (0, 100).
    auto toPoint = [&area](QPointF alignment) {
        return QPointF(area.width() / 2 * (1 + alignment.x()),
                       area.height() / 2 * (1 + alignment.y()));
    };
    QLinearGradient gradient(toPoint(_start), toPoint(_end));
    gradient.setColorAt(0, _startColor);
    gradient.setColorAt(1, _endColor);

    // A stroke is centred on its path, so a border of 4 needs an inset of 2 to stay inside the
    // item.
    const qreal inset = _borderWidth > 0 ? _borderWidth / 2 : 0;
    const QRectF shape = area.adjusted(inset, inset, -inset, -inset);
    const qreal radius = std::min({_radius, shape.width() / 2, shape.height() / 2});
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
    if (_borderWidth > 0 && _borderColor.alpha() > 0)
        painter->strokePath(path, QPen(_borderColor, _borderWidth));
}
