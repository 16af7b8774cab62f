#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The colour set of the one dark, gold-accented look, by role.
namespace AppColors {
inline constexpr QRgb pageBackground = 0xFF231F20; // also text and spinners on gold buttons
inline constexpr QRgb surface = 0xFF2C2728;        // dialogs, cards, top of the background
inline constexpr QRgb gold = 0xFFAD974F;           // accent: icons, focus, information notices
inline constexpr QRgb glow = 0xFFC4AE62;           // default glow of the background
inline constexpr QRgb buttonGradientStart = 0xFFC9B46A;
inline constexpr QRgb buttonGradientEnd = 0xFF8E7A3C;
inline constexpr QRgb secondaryText = 0xFFB5AEAA;
inline constexpr QRgb failure = 0xFFD46A6A; // failure notices, field errors, error borders
inline constexpr QRgb text = 0xFFFFFFFF;    // titles and main text
} // namespace AppColors

// The application theme that the root installs once.
struct AppTheme {
    bool dark = true;
    QColor pageBackground;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
    QString fontFamily;
    int noticeCornerRadius = 0;

    // The same choices as a palette for the toolkit's own controls.
    QPalette palette() const;
};

AppTheme buildAppTheme(const QString& fontFamily = QStringLiteral("Tajawal"));
