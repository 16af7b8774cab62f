#pragma once

#include <QQuickImageProvider>

// Draws the views' icons from their SVG sources in any colour:
//   image://icon/<name>?color=<colour>
// The sources use "currentColor", replaced here, so one drawing serves every tint.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
