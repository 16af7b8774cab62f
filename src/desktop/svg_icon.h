#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// An icon drawn from one SVG file at each of the given pixel sizes, so no size is scaled from
// another.
QIcon svgIcon(const QString& path, const QList<int>& sizes);
