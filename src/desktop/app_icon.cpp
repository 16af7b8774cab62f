/*
 * Chooses the application icon, testing the theme first because fromTheme gives an empty icon for
 * an unknown name.
 */
#include "desktop/app_icon.h"

#include "desktop/svg_icon.h"

QIcon appIcon() {
    const QString name = QStringLiteral("zelmora-vpn");
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return svgIcon(QStringLiteral(":/desktop/icons/zelmora-vpn.svg"),
                   {16, 22, 24, 32, 48, 64, 128, 256});
}
