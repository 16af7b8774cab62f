#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A zelmora-tunneld run by a test, in the test's own network namespace.
class TunneldProcess {
public:
    TunneldProcess(QString program, QString socketPath, QString stateDir,
                   QString group = QStringLiteral("users"));
    ~TunneldProcess();

    // For the next start: more arguments, and the environment (PATH, for instance).
    void setExtraArguments(const QStringList& arguments) { extraArguments = arguments; }
    void setEnvironment(const QProcessEnvironment& environment) {
        process.setProcessEnvironment(environment);
    }
    // Starts the service and waits until it listens.
    bool start();
    // SIGKILL, as a crash would.
    void kill();
    // SIGTERM and a wait for the end; true only for a clean exit (no crash, exit code 0).
    bool terminate();
    bool running() const { return process.state() != QProcess::NotRunning; }
    QString socketPath() const { return socket; }
    qint64 processId() const { return process.processId(); }

private:
    QString program;
    QString socket;
    QString stateDir;
    QString group;
    QStringList extraArguments;
    QProcess process;
};
