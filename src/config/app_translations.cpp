/*
 * Looks up a compiled translation for the locale and installs it for the whole application, or
 * leaves the source texts in place when none loads.
 */
#include "config/app_translations.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcAppTranslations, "AppTranslations")

QTranslator* installAppTranslations(QCoreApplication& app, const QLocale& locale,
                                    const QString& folder) {
    // Owned by the application, so it outlives every text the views and holders ask for.
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("zelmora"), QStringLiteral("_"), folder)) {
        qCInfo(lcAppTranslations) << "✅ no translation for" << locale.uiLanguages()
                                  << "; the Arabic texts stay";
        // The application is already its parent, so without this delete the unused translator
        // would stay in memory until exit.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    qCInfo(lcAppTranslations) << "✅ translation" << translator->language() << "installed";
    return translator;
}
