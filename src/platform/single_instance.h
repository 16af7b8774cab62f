#pragma once

#include "utils/async/clock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps one running client per user. The first instance listens on a local socket that only
// its own user can reach; a later launch hands its link text (or, without one, a request to
// come to the front) to the first instance and exits. A received link is only ever read as a
// route name: nothing in it is run or opened.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,     // this process is the running instance and listens
        Forwarded, // another instance runs and got the link; this process should exit
        Failed,    // another instance holds the lock but could not be reached
    };
    Q_ENUM(Role)

    // Longest link text accepted from another launch, in bytes of UTF-8.
    static constexpr qsizetype maxLinkBytes = 4096;

    // `name` tells applications apart (tests use their own); the socket and lock file live in
    // the user's runtime folder (XDG_RUNTIME_DIR), or in a private folder of the user's own
    // below the temporary folder when there is none.
    explicit SingleInstance(QString name = QStringLiteral("zelmora-vpn"),
                            Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the first instance, or hands `link` (may be empty) to the one that runs.
    Role start(const QString& link);

    // The link a desktop launcher passed (Exec=zelmora-vpn %u): the first argument after the
    // program that is not an option; empty when there is none.
    static QString linkFromArguments(const QStringList& arguments);

    // Where the socket lives; for diagnostics and tests.
    QString socketPath() const { return _socketPath; }

signals:
    // Another launch asked for this instance: bring the window to the front, and open
    // `routeName` when it is not empty.
    void activated(const QString& routeName);

private:
    bool forward(const QString& link);
    void accept();
    void receive(QLocalSocket* socket);

    QString _name;
    Clock& _clock;
    QString _folder;
    QString _socketPath;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};
