#include "app/legal_page.h"

QString LegalPage::nameOf(Document document) {
    return document == TermsOfUse ? QStringLiteral("LegalDocument.termsOfUse")
                                  : QStringLiteral("LegalDocument.privacyPolicy");
}

QString LegalPage::titleOf(Document document) {
    return document == TermsOfUse ? QStringLiteral("شروط الاستخدام")
                                  : QStringLiteral("سياسة الخصوصية");
}

void LegalPage::setDocument(Document document) {
    if (document == _document)
        return;
    _document = document;
    emit changed();
}

QString LegalPage::comingSoonText() const {
    return QStringLiteral("نعمل على إعداد ") + title() +
           QStringLiteral(" وستكون متاحة في تحديث قادم.");
}
