#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A soft shadow (or glow) around a rounded rectangle, painted in C++ as stacked translucent
// outlines so it needs no shader effect. The item is the shadow's full extent; the shape sits
// `blur` inside its edges, shifted by `offsetY`.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER _color NOTIFY changed)
    Q_PROPERTY(qreal radius MEMBER _radius NOTIFY changed)
    Q_PROPERTY(qreal blur MEMBER _blur NOTIFY changed)
    Q_PROPERTY(qreal offsetY MEMBER _offsetY NOTIFY changed)
public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor _color = QColor(0, 0, 0, 80);
    qreal _radius = 0;
    qreal _blur = 12;
    qreal _offsetY = 0;
};
