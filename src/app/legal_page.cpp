/*
 * Derives the page's title and placeholder sentence from the chosen document, so one setDocument()
 * call updates both.
 */
#include "app/legal_page.h"

QString LegalPage::titleOf(Document document) {
    return document == TermsOfUse ? QStringLiteral("شروط الاستخدام")
                                  : QStringLiteral("سياسة الخصوصية");
}

void LegalPage::setDocument(Document document) {
    // Setting the same document again emits nothing.
    if (document == _document)
        return;
    _document = document;
    emit changed();
}

QString LegalPage::comingSoonText() const {
    return QStringLiteral("نعمل على إعداد ") + title() +
           QStringLiteral(" وستكون متاحة في تحديث قادم.");
}
