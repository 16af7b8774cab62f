#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A rounded rectangle filled with a linear gradient in any direction (the start and end points
// in alignment coordinates, -1…1 across the item) and an optional border. Painted in C++ so
// diagonal gradients show with every renderer.
class GradientRect : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor MEMBER _startColor NOTIFY changed)
    Q_PROPERTY(QColor endColor MEMBER _endColor NOTIFY changed)
    Q_PROPERTY(QPointF start MEMBER _start NOTIFY changed)
    Q_PROPERTY(QPointF end MEMBER _end NOTIFY changed)
    Q_PROPERTY(qreal radius MEMBER _radius NOTIFY changed)
    Q_PROPERTY(QColor borderColor MEMBER _borderColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth MEMBER _borderWidth NOTIFY changed)
public:
    explicit GradientRect(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor _startColor = Qt::white;
    QColor _endColor = Qt::black;
    QPointF _start{1, -1};
    QPointF _end{-1, 1};
    qreal _radius = 0;
    QColor _borderColor = Qt::transparent;
    qreal _borderWidth = 0;
};
