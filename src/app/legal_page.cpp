/*
 * Picks the title by document, builds the placeholder sentence around it and signals just real
 * changes of document.
 */
#include "app/legal_page.h"

QString LegalPage::titleOf(Document document) {
    return document == TermsOfUse ? tr("شروط الاستخدام") : tr("سياسة الخصوصية");
}

void LegalPage::setDocument(Document document) {
    if (document == _document)
        return;
    _document = document;
    emit changed();
}

QString LegalPage::comingSoonText() const {
    return tr("نعمل على إعداد %1 وستكون متاحة في تحديث قادم.").arg(title());
}
