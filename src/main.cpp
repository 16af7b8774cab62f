#include "platform/single_instance.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // A later launch (a zelmora:// link from the desktop, or a second start) hands its link to
    // the running instance and exits; the shell connects SingleInstance::activated.
    SingleInstance singleInstance;
    switch (singleInstance.start(SingleInstance::linkFromArguments(app.arguments()))) {
    case SingleInstance::Role::Forwarded:
        return 0;
    case SingleInstance::Role::Failed:
        return 1;
    case SingleInstance::Role::First:
        break;
    }
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Zelmora/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
