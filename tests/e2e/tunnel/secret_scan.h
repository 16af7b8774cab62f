#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Looks for a secret where it must never be: in any process's command line or environment
// while a watch runs, and in files under some folders that appeared or changed since a mark.
class SecretScan : public QObject {
    Q_OBJECT
public:
    SecretScan(QList<QByteArray> forms, QStringList folders);

    // Notes every file's state, then checks every process every few milliseconds.
    void begin();
    void end();

    // "pid 123 (wg) command line", one line per sighting.
    QStringList processSightings() const { return sightings; }
    // Files, new or changed since begin(), that hold the secret.
    QStringList fileSightings() const;
    int processChecks() const { return checks; }

private:
    void checkProcesses();
    QHash<QString, QDateTime> fileStates() const;
    bool holdsSecret(const QByteArray& data) const;

    QList<QByteArray> forms;
    QStringList folders;
    QHash<QString, QDateTime> before;
    QTimer timer;
    QStringList sightings;
    int checks = 0;
};
