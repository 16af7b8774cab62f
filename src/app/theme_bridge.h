/*
 * Hands QML a read-only set of colours, a font family and a corner radius. Some getters are static
 * and convert AppColors constants; the others read the AppTheme built in the constructor. The
 * family has to be passed to setFontFamily before the QML engine creates the singleton, because
 * the properties are CONSTANT and an existing object keeps the theme it was built with.
 */
#pragma once

#include "config/theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application theme and colour set as QML reads them: Theme.gold, Theme.fontFamily, …
class ThemeBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor glow READ glow CONSTANT)
    Q_PROPERTY(QColor buttonGradientStart READ buttonGradientStart CONSTANT)
    Q_PROPERTY(QColor buttonGradientEnd READ buttonGradientEnd CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor failure READ failure CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int noticeCornerRadius READ noticeCornerRadius CONSTANT)
public:
    explicit ThemeBridge(QObject* parent = nullptr);

    // The family the views use; set once at start by the font loading.
    static void setFontFamily(const QString& family);

    // fromRgba keeps the alpha of the AARRGGBB value, which the QColor constructor taking a QRgb
    // would drop.
    static QColor pageBackground() { return QColor::fromRgba(AppColors::pageBackground); }
    static QColor surface() { return QColor::fromRgba(AppColors::surface); }
    static QColor gold() { return QColor::fromRgba(AppColors::gold); }
    static QColor glow() { return QColor::fromRgba(AppColors::glow); }
    static QColor buttonGradientStart() { return QColor::fromRgba(AppColors::buttonGradientStart); }
    static QColor buttonGradientEnd() { return QColor::fromRgba(AppColors::buttonGradientEnd); }
    static QColor secondaryText() { return QColor::fromRgba(AppColors::secondaryText); }
    static QColor failure() { return QColor::fromRgba(AppColors::failure); }
    static QColor text() { return QColor::fromRgba(AppColors::text); }
    // These come from the built theme, not from AppColors, so they follow what buildAppTheme
    // returned for the family.
    QColor onPrimary() const { return _theme.onPrimary; }
    QColor error() const { return _theme.error; }
    QString fontFamily() const { return _theme.fontFamily; }
    int noticeCornerRadius() const { return _theme.noticeCornerRadius; }

private:
    // Built once in the constructor and not reassigned afterwards, which is what lets the
    // properties be CONSTANT.
    AppTheme _theme;
};
