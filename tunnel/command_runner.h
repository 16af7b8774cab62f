#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CommandResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool ok() const { return started && !timedOut && exitCode == 0; }
    // "ip: RTNETLINK answers: File exists" and the like, for error messages.
    QString describe(const QString& program) const;
};

// Runs the system's network tools. Always an argument vector, never a shell; input reaches the
// program on its standard input, so secrets never appear on a command line.
namespace CommandRunner {

// The full path of a tool, found in the service's PATH; empty when absent.
QString locate(const QString& tool);
CommandResult run(const QString& tool, const QStringList& arguments, const QByteArray& input = {},
                  int timeoutMs = 10000);
// Runs a tool and turns any failure into a TunnelError that names what was being done.
QByteArray runOrThrow(const QString& what, const QString& tool, const QStringList& arguments,
                      const QByteArray& input = {});

} // namespace CommandRunner
