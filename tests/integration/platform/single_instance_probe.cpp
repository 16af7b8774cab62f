// A tiny program around SingleInstance, launched twice by test_single_instance.
// Prints "first <socket path>" when it became the running instance, then one
// "activated <route name>" line per launch that reached it; "forwarded" or "failed" otherwise.
#include "platform/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    SingleInstance instance(QStringLiteral("zelmora-probe"));
    const QString link = SingleInstance::linkFromArguments(app.arguments());
    auto say = [](const QString& line) {
        std::fputs(qPrintable(line + u'\n'), stdout);
        std::fflush(stdout);
    };
    switch (instance.start(link)) {
    case SingleInstance::Role::Forwarded:
        say(QStringLiteral("forwarded"));
        return 0;
    case SingleInstance::Role::Failed:
        say(QStringLiteral("failed"));
        return 2;
    case SingleInstance::Role::First:
        break;
    }
    QObject::connect(&instance, &SingleInstance::activated, [&say](const QString& routeName) {
        say(QStringLiteral("activated ") + routeName);
    });
    say(QStringLiteral("first ") + instance.socketPath());
    return app.exec();
}
