/*
 * Paints an icon from its SVG resource in the colour asked for. The id is split at its first "?"
 * into a name and a query, and the transparent image is prepared before the name is checked, so a
 * refused or missing icon still gives an empty image of the expected size.
 */
#include "app/icon_provider.h"

#include <QColor>
#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcIconProvider, "IconProvider")

namespace {
constexpr int defaultIconSize = 24;
} // namespace

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype queryStart = id.indexOf(u'?');
    // Without a "?" the index is -1, and left(-1) returns the whole id.
    const QString name = id.left(queryStart);
    const QUrlQuery query(queryStart < 0 ? QString() : id.mid(queryStart + 1));
    QColor color(query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
    if (!color.isValid())
        color = Qt::white;

    // Each side falls back by itself: a request for 48 by 0 gives 48 by 24.
    const QSize target(requestedSize.width() > 0 ? requestedSize.width() : defaultIconSize,
                       requestedSize.height() > 0 ? requestedSize.height() : defaultIconSize);
    if (size)
        *size = target;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Names come from our own views; anything else is refused rather than looked up.
    static const QRegularExpression validName(QStringLiteral("^[a-z0-9_-]{1,40}$"));
    QFile source(QStringLiteral(":/Zelmora/assets/icons/%1.svg").arg(name));
    // The name is tested first, so one that fails the pattern is not opened.
    if (!validName.match(name).hasMatch() || !source.open(QIODevice::ReadOnly)) {
        qCWarning(lcIconProvider) << "⚠️ no icon named" << name;
        return image;
    }
    QByteArray svg = source.readAll();
    // HexRgb leaves the alpha out, so the painter's opacity below supplies it: #80ff0000 is
    // written as #ff0000 and drawn at 128/255, about half.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());

    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), target));
    return image;
}
