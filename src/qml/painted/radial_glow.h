#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A radial glow painted in C++, so it shows with every scene-graph renderer (the software one
// included). The centre is given in alignment coordinates (-1…1 across the item), the radius as
// a fraction of the item's shorter side; stop i has `color` at opacity `opacities[i]`.
class RadialGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal centerX READ centerX WRITE setCenterX NOTIFY changed)
    Q_PROPERTY(qreal centerY READ centerY WRITE setCenterY NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QList<qreal> positions READ positions WRITE setPositions NOTIFY changed)
    Q_PROPERTY(QList<qreal> opacities READ opacities WRITE setOpacities NOTIFY changed)
public:
    explicit RadialGlow(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    qreal centerX() const { return _centerX; }
    void setCenterX(qreal x);
    qreal centerY() const { return _centerY; }
    void setCenterY(qreal y);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    QList<qreal> positions() const { return _positions; }
    void setPositions(const QList<qreal>& positions);
    QList<qreal> opacities() const { return _opacities; }
    void setOpacities(const QList<qreal>& opacities);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void touch();

    QColor _color = Qt::white;
    qreal _centerX = 0;
    qreal _centerY = 0;
    qreal _radius = 0.5;
    QList<qreal> _positions{0, 1};
    QList<qreal> _opacities{1, 0};
};
