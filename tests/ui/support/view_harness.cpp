#include "view_harness.h"

#include "app/view_setup.h"
#include "config/desktop_window.h"
#include "utils/register_deep_link.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelmoraPlugin)

namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

} // namespace

ViewHarness::ViewHarness() {
    auto maker = [this](const QString& type, const QString& initialKind) {
        return [this, type, initialKind]() -> std::shared_ptr<StateHolder> {
            auto holder = std::make_shared<ScriptedHolder>(
                type, QVariantMap{{QStringLiteral("kind"), initialKind}});
            _created << type;
            if (type == u"AppGateCubit")
                _gate = holder.get();
            else if (type == u"AuthBloc")
                _auth = holder.get();
            else if (type == u"VpnBloc")
                _vpn = holder.get();
            else if (type == u"LoginCubit")
                _login = holder.get();
            else if (type == u"ServersCubit")
                _servers = holder.get();
            else if (type == u"ProfileCubit")
                _profile = holder.get();
            // The first load starts with the holder, as in the application's holder table.
            if (type == u"ServersCubit" || type == u"ProfileCubit")
                holder->reload();
            else if (type == u"RegisterLinkCubit")
                _registerLink = holder.get();
            else if (type == u"RegisterCubit")
                _registration = holder.get();
            return holder;
        };
    };
    HolderProvider::Makers makers{
        {QStringLiteral("AppGateCubit"),
         maker(QStringLiteral("AppGateCubit"), QStringLiteral("AppGateChecking"))},
        {QStringLiteral("AuthBloc"),
         maker(QStringLiteral("AuthBloc"), QStringLiteral("AuthUnknown"))},
        {QStringLiteral("VpnBloc"), maker(QStringLiteral("VpnBloc"), QStringLiteral("VpnInitial"))},
        {QStringLiteral("LoginCubit"),
         maker(QStringLiteral("LoginCubit"), QStringLiteral("LoginInitial"))},
        {QStringLiteral("RegisterLinkCubit"),
         maker(QStringLiteral("RegisterLinkCubit"), QStringLiteral("RegisterLinkInitial"))},
        {QStringLiteral("RegisterCubit"),
         maker(QStringLiteral("RegisterCubit"), QStringLiteral("RegisterInitial"))},
        {QStringLiteral("ServersCubit"),
         maker(QStringLiteral("ServersCubit"), QStringLiteral("ServersInitial"))},
        {QStringLiteral("ProfileCubit"),
         maker(QStringLiteral("ProfileCubit"), QStringLiteral("ProfileLoading"))},
    };
    _holders = std::make_unique<HolderProvider>(std::move(makers));
    HolderProvider::install(_holders.get());
    NoticeCenter::install(&_notices);
    LinkActions::install(&_linkActions);
    RouteGenerator::install(&_routes);
    LinkOpener::replace(_opener);

    _engine = std::make_unique<QQmlApplicationEngine>();
    prepareViews(*_engine);
    _engine->load(QUrl(QStringLiteral("qrc:/Zelmora/Main.qml")));
    _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().value(0));
    if (!_window)
        qFatal("the main window did not load");
    setupDesktopWindow(*_window);
    QMetaObject::invokeMethod(_window, "start");
    if (!QTest::qWaitForWindowExposed(_window))
        qWarning("window not exposed");
    settle(100);
}

ViewHarness::~ViewHarness() {
    _engine.reset();
    LinkOpener::replace(nullptr);
}

QQuickItem* ViewHarness::find(const QString& objectName) const {
    QList<QQuickItem*> found;
    collect(_window ? _window->contentItem() : nullptr, objectName, found);
    return found.isEmpty() ? nullptr : found.last();
}

int ViewHarness::depth() const {
    QQuickItem* stack = navigator();
    return stack ? stack->property("depth").toInt() : 0;
}

QString ViewHarness::rootScreen() const {
    QQuickItem* gate = find(QStringLiteral("rootGate"));
    if (!gate) {
        // The root gate is hidden while a screen is pushed over it.
        QQuickItem* stack = navigator();
        QVariant first;
        if (stack)
            QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QVariant, first),
                                      Q_ARG(QVariant, 0), Q_ARG(QVariant, 0));
        gate = first.value<QQuickItem*>();
    }
    return gate ? gate->property("screen").toString() : QString();
}

bool ViewHarness::showsOnTop(const QString& objectName) const {
    QQuickItem* stack = navigator();
    auto* top = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    if (!top)
        return false;
    if (top->objectName() == objectName)
        return true;
    QList<QQuickItem*> found;
    collect(top, objectName, found);
    return !found.isEmpty();
}

void ViewHarness::push(const QString& url) {
    QQuickItem* stack = navigator();
    QQmlExpression push(qmlContext(stack), stack, QStringLiteral("push(\"%1\")").arg(url));
    push.evaluate();
    if (push.hasError())
        qWarning() << push.error().toString();
}

bool ViewHarness::pushRegisterForm(const QString& firstName, const QString& lastName) {
    const auto link = RegisterDeepLink(QStringLiteral("KEY-1"), firstName, lastName);
    QQuickItem* stack = navigator();
    QQmlContext context(qmlContext(stack));
    context.setContextProperty("routeProperties", QVariantMap{{"registrationKey", link.key()},
                                                              {"firstName", firstName},
                                                              {"lastName", lastName}});
    QQmlExpression push(&context, stack,
                        "push(Qt.resolvedUrl(\"screens/RegisterScreen.qml\"), routeProperties)");
    push.evaluate();
    if (push.hasError()) {
        qWarning() << push.error().toString();
        return false;
    }
    if (!QTest::qWaitFor([this] { return showsOnTop("registerScreen") && registration(); }))
        return false;
    settle();
    return true;
}

void ViewHarness::click(QQuickItem* item) {
    if (!item) {
        QTest::qFail("click on a missing item", __FILE__, __LINE__);
        return;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
}

void ViewHarness::click(const QString& objectName) {
    click(find(objectName));
}

void ViewHarness::typeInto(const QString& fieldObjectName, const QString& text) {
    QQuickItem* input = find(fieldObjectName + QStringLiteral("Input"));
    if (!input) {
        QTest::qFail("no such text field", __FILE__, __LINE__);
        return;
    }
    input->forceActiveFocus();
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, _window, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, _window, key, QString(c), Qt::NoModifier);
    }
    QCoreApplication::processEvents();
}

void ViewHarness::pressReturnIn(const QString& fieldObjectName) {
    QQuickItem* input = find(fieldObjectName + QStringLiteral("Input"));
    if (input)
        input->forceActiveFocus();
    QTest::keyClick(_window, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void ViewHarness::settle(int ms) {
    QTest::qWait(ms);
}

bool ViewHarness::screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !_window)
        return false;
    QDir().mkpath(folder);
    const QImage picture = _window->grabWindow();
    return !picture.isNull() && picture.save(folder + u'/' + name + QStringLiteral(".png"));
}
