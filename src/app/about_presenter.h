#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppGateCubit;
struct AppVersionConfig;

// The about screen's texts and actions: the version chip, the update chip that follows the
// version gate, the support mail and the invitation (on the desktop: copied to the clipboard
// with a gold notice). The sign-out tile is a SignOutAction. It follows the root's AppGateCubit.
class AboutPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionChip READ versionChip NOTIFY versionChanged)
    Q_PROPERTY(bool showUpdate READ showUpdate NOTIFY changed)
    Q_PROPERTY(QString updateText READ updateText NOTIFY changed)
public:
    static QString invitationIntro();
    static QString invitationCopiedText();

    explicit AboutPresenter(QObject* parent = nullptr);

    // The invitation with the store listing link on its second line.
    static QString invitationText(const QString& storeUrl);

    void setGate(AppGateCubit* gate);

    QString versionChip() const;
    bool showUpdate() const;
    QString updateText() const;

    // Asks the version once; the chip reads "الإصدار…" until then.
    Q_INVOKABLE void loadVersion();
    Q_INVOKABLE void openUpdate();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void share();

signals:
    void changed();
    void versionChanged();

private:
    // The offered build while the gate is open with an offer.
    const AppVersionConfig* update() const;

    QPointer<AppGateCubit> _gate;
    QString _version;
};
