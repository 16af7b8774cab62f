#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

// Where the build puts the compiled translations, zelmora_<lang>.qm.
inline const QString appTranslationsFolder = QStringLiteral(":/i18n");

// The interface's texts are written in Arabic. Installs, owned by `app`, the translation in
// `folder` for the first of `locale`'s languages that has one and answers it; with none it
// answers nullptr and the Arabic source texts stay.
QTranslator* installAppTranslations(QCoreApplication& app,
                                    const QLocale& locale = QLocale::system(),
                                    const QString& folder = appTranslationsFolder);
