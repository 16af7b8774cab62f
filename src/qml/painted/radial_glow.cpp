/*
 * Paints a radial gradient over the whole item from a colour and two parallel lists of stops. Each
 * setter returns early when the value is unchanged, which also keeps bindings from being notified
 * for nothing. Otherwise it stores the value and calls touch(), which emits changed and schedules
 * the next paint().
 */
#include "painted/radial_glow.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

RadialGlow::RadialGlow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RadialGlow::touch() {
    emit changed();
    update();
}

void RadialGlow::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    touch();
}

void RadialGlow::setCenterX(qreal x) {
    // The comparison is relative, so against the default 0 only an exact 0 counts as equal.
    if (qFuzzyCompare(x, _centerX))
        return;
    _centerX = x;
    touch();
}

void RadialGlow::setCenterY(qreal y) {
    if (qFuzzyCompare(y, _centerY))
        return;
    _centerY = y;
    touch();
}

void RadialGlow::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, _radius))
        return;
    _radius = radius;
    touch();
}

void RadialGlow::setPositions(const QList<qreal>& positions) {
    if (positions == _positions)
        return;
    _positions = positions;
    touch();
}

void RadialGlow::setOpacities(const QList<qreal>& opacities) {
    if (opacities == _opacities)
        return;
    _opacities = opacities;
    touch();
}

void RadialGlow::paint(QPainter* painter) {
    const QRectF area = boundingRect();
    if (area.isEmpty())
        return;
    const QPointF centre(area.width() / 2 * (1 + _centerX), area.height() / 2 * (1 + _centerY));
    // With radius 0.5 a 200×100 item gets 50 pixels; the floor of 1 keeps the gradient from
    // collapsing.
    const qreal radius = std::max<qreal>(1, _radius * std::min(area.width(), area.height()));
    QRadialGradient gradient(centre, radius);
    // The lists are set separately and can differ in length; entries without a partner are
    // ignored.
    const qsizetype stops = std::min(_positions.size(), _opacities.size());
    for (qsizetype i = 0; i < stops; ++i) {
        QColor stop = _color;
        stop.setAlphaF(std::clamp<qreal>(_color.alphaF() * _opacities[i], 0, 1));
        gradient.setColorAt(std::clamp<qreal>(_positions[i], 0, 1), stop);
    }
    painter->fillRect(area, gradient);
}
