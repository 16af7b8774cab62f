/*
 * Runs an external program to its end while the caller waits, and hands back its output and exit
 * state. locate finds the program's path, run starts it, feeds its input and reports trouble in
 * the result's flags without throwing, and runOrThrow turns a result that is not ok into a
 * TunnelError worded by describe.
 */
#include "command_runner.h"

#include "key_mask.h"
#include "step_times.h"
#include "tunnel_error.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcCommandRunner, "CommandRunner", QtInfoMsg)

QString CommandResult::describe(const QString& program) const {
    // The order matters: without a start or a finish there is no exit code to report, and exitCode
    // still holds its initial -1.
    if (!started)
        return program + QStringLiteral(" could not be started");
    if (timedOut)
        return program + QStringLiteral(" did not finish in time");
    QString detail = QString::fromUtf8(standardError).trimmed();
    // wg quotes a value it refuses; whatever looks like a key never reaches a message or log.
    detail = KeyMask::masked(detail);
    if (detail.isEmpty())
        detail = QStringLiteral("exit code %1").arg(exitCode);
    // Cut after masking, since a key split at the 300th character might no longer be recognised as
    // one.
    return program + QStringLiteral(": ") + detail.left(300);
}

namespace CommandRunner {

QString locate(const QString& tool) {
    static QHash<QString, QString> found;
    auto it = found.find(tool);
    // A path once found is kept, but an empty answer is looked up again, so a tool installed while
    // the service runs is picked up.
    if (it == found.end() || it->isEmpty())
        it = found.insert(tool, QStandardPaths::findExecutable(tool));
    return *it;
}

CommandResult run(const QString& tool, const QStringList& arguments, const QByteArray& input,
                  int timeoutMs) {
    CommandResult result;
    const QString program = locate(tool);
    qCDebug(lcCommandRunner).noquote() << "→" << tool << arguments.join(u' ');
    if (program.isEmpty())
        return result;
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the tools' messages untranslated, as callers match words in the output.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Sends end of file, without which a program that reads its input to the end would wait until
    // the timeout.
    process.closeWriteChannel();
    // Starting and finishing each get the full timeoutMs, so with 10000 a call can last about 20
    // seconds, plus the second allowed after kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.timedOut = true;
        return result;
    }
    // After a crash exitCode() means nothing; -1 keeps ok() false.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    qCDebug(lcTunnelSteps, "⏱️ %s %s: %.2f ms", qPrintable(tool),
            qPrintable(arguments.value(0) + u' ' + arguments.value(1)),
            double(clock.nsecsElapsed()) / 1e6);
    if (!result.ok())
        qCDebug(lcCommandRunner).noquote() << "   ✗" << result.describe(tool);
    return result;
}

QByteArray runOrThrow(const QString& what, const QString& tool, const QStringList& arguments,
                      const QByteArray& input) {
    const CommandResult result = run(tool, arguments, input);
    // With "add the route" and the tool ip this reads: could not add the route (ip: RTNETLINK
    // answers: File exists).
    if (!result.ok())
        throw TunnelError(QStringLiteral("could not %1 (%2)").arg(what, result.describe(tool)));
    return result.standardOutput;
}

} // namespace CommandRunner
