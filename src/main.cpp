#include "app/desktop_shell.h"
#include "app/holder_makers.h"
#include "app/holder_provider.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "app/route_generator.h"
#include "app/startup_marks.h"
#include "app/view_setup.h"
#include "config/app_translations.h"
#include "config/desktop_window.h"
#include "config/injection.h"
#include "desktop/app_icon.h"
#include "desktop/autostart_entry.h"
#include "platform/preferences_store.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/prctl.h>

Q_IMPORT_QML_PLUGIN(ZelmoraPlugin)
Q_IMPORT_QML_PLUGIN(ZelmoraAppPlugin)

// The start sequence: it wires, it does not decide.
int main(int argc, char* argv[]) {
    StartupMarks marks;
    // Tokens and WireGuard keys pass through this process's memory: no core dump of it.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Widgets only for the tray's menu; the window itself is Qt Quick.
    QApplication app(argc, argv);
    marks.mark(QStringLiteral("application"));
    // A later launch (a zelmora:// link from the desktop, or a second start) hands its link to
    // the running instance and exits; the shell connects SingleInstance::activated.
    SingleInstance singleInstance;
    const QString launchLink = SingleInstance::linkFromArguments(app.arguments());
    switch (singleInstance.start(launchLink)) {
    case SingleInstance::Role::Forwarded:
        return 0;
    case SingleInstance::Role::Failed:
        return 1;
    case SingleInstance::Role::First:
        break;
    }

    marks.mark(QStringLiteral("single instance"));

    // Before any text is asked for: the views, the holders and the tray read theirs through it.
    installAppTranslations(app);
    QGuiApplication::setApplicationName(QStringLiteral("zelmora-vpn"));
    QGuiApplication::setApplicationDisplayName(DesktopWindowSettings::title);
    // Wayland's app id: compositors find the desktop entry, and so the icon and name, by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelmora-vpn"));
    QGuiApplication::setWindowIcon(appIcon());

    // What the views reach; it outlives the engine, which is destroyed first.
    NoticeCenter notices(Clock::system());
    LinkActions links(notices);
    HolderProvider holders(standardHolderMakers());
    RouteGenerator routes(nullptr);
    NoticeCenter::install(&notices);
    LinkActions::install(&links);
    HolderProvider::install(&holders);
    RouteGenerator::install(&routes);

    QQmlApplicationEngine engine;
    prepareViews(engine);
    marks.mark(QStringLiteral("engine, fonts and theme"));
    engine.load(QUrl(QStringLiteral("qrc:/Zelmora/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    marks.mark(QStringLiteral("window loaded"));
    marks.markFirstFrame(*window);

    // The tray, notifications, closing to the tray, sleep and network: around the window.
    DesktopShell desktop(*window, holders, PreferencesStore::open(),
                         QCoreApplication::applicationFilePath());
    marks.mark(QStringLiteral("desktop shell"));
    setupDesktopWindow(*window,
                       !desktop.startsHidden(app.arguments().contains(AutostartEntry::hiddenFlag)));
    marks.mark(QStringLiteral("window shown"));
    setupInjection();
    marks.mark(QStringLiteral("service registry"));
    // Portrait orientation and the system bar colours are phone settings; a desktop has neither.
    QMetaObject::invokeMethod(window, "start");
    marks.mark(QStringLiteral("interface created"));

    QObject::connect(&singleInstance, &SingleInstance::activated, window,
                     [window, &routes](const QString& routeName) {
                         bringToFront(*window);
                         if (!routeName.isEmpty())
                             routes.open(routeName);
                     });
    if (!launchLink.isEmpty())
        routes.open(launchLink);
    return QApplication::exec();
}
