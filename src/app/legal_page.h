/*
 * Keeps which legal document a page shows and offers its texts to QML. The texts are computed from
 * _document at each read, so one changed() signal serves all three properties.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One legal document and the placeholder shown until it exists.
class LegalPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Document document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString comingSoonText READ comingSoonText NOTIFY changed)
public:
    enum Document { PrivacyPolicy, TermsOfUse };
    // Lets QML use the enum's values by name.
    Q_ENUM(Document)

    using QObject::QObject;

    static QString titleOf(Document document);

    Document document() const { return _document; }
    void setDocument(Document document);
    QString title() const { return titleOf(_document); }
    QString comingSoonText() const;

signals:
    void changed();

private:
    // Shown until the view sets a document.
    Document _document = PrivacyPolicy;
};
