/*
 * Registers the font files of a folder with Qt and picks the interface's font family from what
 * really loaded, falling back when the bundled family is absent.
 */
#include "config/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppFonts, "AppFonts")

namespace {
const QString bundledFamily = QStringLiteral("Tajawal");
const QString fallbackFamily = QStringLiteral("Noto Sans Arabic");
} // namespace

QString loadAppFonts(const QString& directory) {
    int loaded = 0;
    const QStringList files = QDir(directory).entryList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.woff2")}, QDir::Files);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(directory + u'/' + file);
        // Qt answers -1 for a file it cannot load; one bad file does not stop the rest.
        if (id < 0) {
            qCWarning(lcAppFonts) << "⚠️ could not load" << file;
            continue;
        }
        // Other families stay registered but do not count.
        if (QFontDatabase::applicationFontFamilies(id).contains(bundledFamily))
            ++loaded;
    }
    if (loaded == 0) {
        qCWarning(lcAppFonts) << "⚠️ Tajawal not bundled; using" << fallbackFamily;
        return fallbackFamily;
    }
    qCInfo(lcAppFonts) << "✅ Tajawal loaded," << loaded << "faces";
    return bundledFamily;
}
