#pragma once

#include <QString>

// Loads the bundled Tajawal faces from `directory` (a resource folder) and answers the family
// the interface should use: "Tajawal" when at least one face loaded, else "Noto Sans Arabic".
QString loadAppFonts(const QString& directory);
