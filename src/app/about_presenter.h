#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The about screen's texts and actions: the version chip, the update chip that follows the
// version gate, the support mail, the invitation (on the desktop: copied to the clipboard with
// a gold notice) and the sign-out tile's form.
class AboutPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* gate READ gate WRITE setGate NOTIFY inputsChanged)
    Q_PROPERTY(QObject* auth READ auth WRITE setAuth NOTIFY inputsChanged)
    Q_PROPERTY(QString versionChip READ versionChip NOTIFY versionChanged)
    Q_PROPERTY(bool showUpdate READ showUpdate NOTIFY changed)
    Q_PROPERTY(QString updateText READ updateText NOTIFY changed)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY changed)
    Q_PROPERTY(QString logoutLabel READ logoutLabel NOTIFY changed)
public:
    static const QString kInvitation;
    static const QString kInvitationCopied;

    explicit AboutPresenter(QObject* parent = nullptr);

    // "mailto:<address>?subject=<percent-encoded UTF-8 of the subject>"
    static QUrl supportMailUrl(const QString& address);
    // The invitation with the store listing link on its second line.
    static QString invitationText(const QString& storeUrl);

    QObject* gate() const { return _gate; }
    void setGate(QObject* gate);
    QObject* auth() const { return _auth; }
    void setAuth(QObject* auth);

    QString versionChip() const;
    bool showUpdate() const;
    QString updateText() const;
    bool loggingOut() const;
    QString logoutLabel() const;

    // Asks the version once; the chip reads "الإصدار…" until then.
    Q_INVOKABLE void loadVersion();
    Q_INVOKABLE void openUpdate();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void share();
    // After the confirmation; nothing while a sign-out runs.
    Q_INVOKABLE void logout();

signals:
    void inputsChanged();
    void changed();
    void versionChanged();

private:
    QVariantMap gateState() const;
    void announceInputs();

    QPointer<QObject> _gate;
    QPointer<QObject> _auth;
    QString _version;
};
