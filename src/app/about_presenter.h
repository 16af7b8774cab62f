#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The about screen's texts and actions: the version chip, the update chip that follows the
// version gate, the support mail and the invitation (on the desktop: copied to the clipboard
// with a gold notice). The sign-out tile is a SignOutAction.
class AboutPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* gate READ gate WRITE setGate NOTIFY inputsChanged)
    Q_PROPERTY(QString versionChip READ versionChip NOTIFY versionChanged)
    Q_PROPERTY(bool showUpdate READ showUpdate NOTIFY changed)
    Q_PROPERTY(QString updateText READ updateText NOTIFY changed)
public:
    static QString invitationIntro();
    static QString invitationCopiedText();

    explicit AboutPresenter(QObject* parent = nullptr);

    // The invitation with the store listing link on its second line.
    static QString invitationText(const QString& storeUrl);

    QObject* gate() const { return _gate; }
    void setGate(QObject* gate);

    QString versionChip() const;
    bool showUpdate() const;
    QString updateText() const;

    // Asks the version once; the chip reads "الإصدار…" until then.
    Q_INVOKABLE void loadVersion();
    Q_INVOKABLE void openUpdate();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void share();

signals:
    void inputsChanged();
    void changed();
    void versionChanged();

private:
    QVariantMap gateState() const;
    QPointer<QObject> _gate;
    QString _version;
};
