#pragma once

#include "services/dns_choice.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PreferencesStore;

// The settings screen's DNS servers row: the server's own or up to three of the user's, and the
// form for those. The form's entries are checked here, each with its own message, and nothing is
// stored while one of them is wrong. Choosing the server's own is stored at once.
class DnsSettingsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    // What is stored, in a few words: the row's hint.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // The form with its fields is open (the user's own servers, stored or about to be).
    Q_PROPERTY(bool ownServers READ ownServers NOTIFY changed)
    // What the fields start with: the stored servers, padded with empty texts.
    Q_PROPERTY(QStringList entries READ entries NOTIFY changed)
    Q_PROPERTY(QStringList fieldLabels READ fieldLabels CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    // False when no preferences are installed: the row cannot be changed.
    Q_PROPERTY(bool available READ available CONSTANT)
public:
    explicit DnsSettingsPresenter(QObject* parent = nullptr);

    // What every settings screen reads and changes; main (or a test) installs it.
    static void install(std::shared_ptr<PreferencesStore> store);

    QString title() const;
    QString summary() const;
    bool ownServers() const { return _ownServers; }
    QStringList entries() const;
    QStringList fieldLabels() const;
    QString saveLabel() const;
    bool available() const;

    // The message under entry `index` of a form holding `entries`; empty when it is fine.
    Q_INVOKABLE QString errorFor(int index, const QStringList& entries) const;
    // Back to the server's own, stored at once.
    Q_INVOKABLE void useServerDns();
    // Opens the form; what is stored changes only with save().
    Q_INVOKABLE void useOwnDns();
    // Stores the entries when every one is fine and one at least is given; false otherwise
    // (each field then shows its message) or when the store refused (a red notice says so).
    Q_INVOKABLE bool save(const QStringList& entries);

signals:
    void changed();

private:
    QStringList stored() const;

    bool _ownServers = false;
};
