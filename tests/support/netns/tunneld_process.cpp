/*
 * Runs the service as a child process and controls its life with signals. start() succeeds only
 * once a connection to the socket does, and the destructor asks the service to end before killing
 * it. After terminate() or kill() the same object can be started again.
 */
#include "netns/tunneld_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>

TunneldProcess::TunneldProcess(QString path, QString socketPath, QString state, QString groupName)
    : program(std::move(path)), socket(std::move(socketPath)), stateDir(std::move(state)),
      group(std::move(groupName)) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
}

TunneldProcess::~TunneldProcess() {
    // terminate() is also false after an unclean exit; kill() then has nothing left to do.
    if (running() && !terminate())
        kill();
}

bool TunneldProcess::start() {
    process.start(program,
                  QStringList{"--socket", socket, "--state-dir", stateDir, "--group", group} +
                      extraArguments);
    if (!process.waitForStarted())
        return false;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && running()) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return true;
        }
        // Spaces out the attempts and lets QProcess notice an exit, which ends the loop through
        // running().
        process.waitForFinished(50);
    }
    return false;
}

void TunneldProcess::kill() {
    process.kill();
    process.waitForFinished();
}

bool TunneldProcess::terminate() {
    process.terminate();
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
