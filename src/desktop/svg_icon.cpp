/*
 * Renders the SVG anew into a transparent square image for each requested size and gathers the
 * results in one icon, which stays null when no sizes are given.
 */
#include "desktop/svg_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon svgIcon(const QString& path, const QList<int>& sizes) {
    QSvgRenderer renderer(path);
    QIcon icon;
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
