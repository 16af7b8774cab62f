/*
 * Imitates a blurred shadow by filling ever smaller rounded rectangles over each other, redrawn
 * whenever changed fires.
 */
#include "painted/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &SoftShadow::changed, this, [this] { update(); });
}

void SoftShadow::paint(QPainter* painter) {
    const QRectF area = boundingRect();
    if (area.isEmpty() || _color.alpha() == 0)
        return;
    const QRectF shape = area.adjusted(_blur, _blur + _offsetY, -_blur, -_blur + _offsetY);
    // The default blur of 12 gives 8 steps and so 9 layers; the minimum of 1 avoids a division by
    // zero when blur is 0.
    const int steps = std::max(1, static_cast<int>(std::ceil(_blur / 1.5)));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Outlines from the outermost in; each adds a little, so the density rises smoothly toward
    // the shape like a blurred edge.
    for (int i = steps; i >= 0; --i) {
        const qreal grow = _blur * i / steps;
        // With 8 steps the weight climbs from 1/9 at the outermost layer to 1 at the shape itself;
        // squaring it below keeps the outer layers faint.
        const qreal weight = 1.0 - static_cast<qreal>(i) / (steps + 1);
        QColor layer = _color;
        layer.setAlphaF(_color.alphaF() * weight * weight / (steps + 1) * 2.2);
        const QRectF rect = shape.adjusted(-grow, -grow, grow, grow);
        const qreal radius = std::min({_radius + grow, rect.width() / 2, rect.height() / 2});
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter->fillPath(path, layer);
    }
}
