/*
 * Prepares a QML engine: the renderer and the theme are process-wide and set up only on the first
 * call, while the image provider and import path are added to each engine passed in.
 */
#include "app/view_setup.h"

#include "app/icon_provider.h"
#include "app/render_choice.h"
#include "app/text_input_accessible.h"
#include "app/theme_bridge.h"
#include "config/app_fonts.h"
#include "config/theme.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

#include <utility>

namespace {

constexpr int baseFontPixelSize = 15;

void applyThemeOnce() {
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    const QString family = loadAppFonts(QStringLiteral(":/Zelmora/fonts"));
    const AppTheme theme = buildAppTheme(family);
    // Has to come before QML creates the Theme singleton, which reads the family once at
    // construction.
    ThemeBridge::setFontFamily(theme.fontFamily);
    QFont font(theme.fontFamily);
    font.setPixelSize(baseFontPixelSize);
    QGuiApplication::setFont(font);
    QGuiApplication::setPalette(theme.palette());
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TextInputAccessible::install();
}

void chooseRendererOnce() {
    static bool chosen = false;
    if (std::exchange(chosen, true))
        return;
    RenderChoice::apply();
}

} // namespace

void prepareViews(QQmlEngine& engine) {
    chooseRendererOnce();
    applyThemeOnce();
    // The engine takes ownership of the provider, so each engine needs its own.
    engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
    engine.addImportPath(QStringLiteral("qrc:/"));
}
