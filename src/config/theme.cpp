/*
 * Fills one set of colour roles from the AppColors constants and turns it into a Qt palette; a
 * theme has to come from buildAppTheme first, since a default-constructed AppTheme holds invalid
 * colours that palette() would pass on.
 */
#include "config/theme.h"

AppTheme buildAppTheme(const QString& fontFamily) {
    AppTheme theme;
    theme.dark = true;
    theme.pageBackground = QColor::fromRgba(AppColors::pageBackground);
    theme.primary = QColor::fromRgba(AppColors::gold);
    theme.onPrimary = Qt::black;
    theme.secondary = QColor::fromRgba(AppColors::gold);
    theme.onSecondary = Qt::black;
    theme.error = QColor::fromRgba(0xFFCF6679);
    theme.onError = Qt::black;
    theme.surface = QColor::fromRgba(AppColors::surface);
    theme.onSurface = Qt::white;
    theme.background = QColor::fromRgba(0xFF121212);
    theme.onBackground = Qt::white;
    theme.fontFamily = fontFamily;
    theme.noticeCornerRadius = 10;
    return theme;
}

QPalette AppTheme::palette() const {
    // setColor without a colour group sets Active, Inactive and Disabled alike, so disabled
    // controls get these same colours.
    QPalette palette;
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, onBackground);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, onSurface);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, onSurface);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, onPrimary);
    // Read straight from AppColors because AppTheme has no field for it, so changing a theme
    // object leaves placeholder text as it is.
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(AppColors::secondaryText));
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, onSurface);
    palette.setColor(QPalette::BrightText, error);
    return palette;
}
