#pragma once

#include <QIcon>

// The client's shield for its window and the desktop's task switcher: the icon theme's
// zelmora-vpn (what the package installs) when the theme has it, else the same drawing built
// in, at the sizes panels and title bars pick from.
QIcon appIcon();
