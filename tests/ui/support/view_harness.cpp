/*
 * Starts the application's main window against a scripted HTTPS backend and a tunnel object it
 * holds, then lets tests drive and inspect it. Setup order matters: backend fallback and
 * registrations come first, then the holder makers and installed objects, and last the QML engine,
 * whose views rely on all of them. Input reaches the window as synthesised events, items are
 * looked up by object name among the visible ones, and what the application asked for is read back
 * from the backend's record and the log of VPN requests.
 */
#include "view_harness.h"

#include "app/view_setup.h"
#include "config/desktop_window.h"
#include "config/injection.h"
#include "constants.h"
#include "services/app_version_service.h"
#include "services/key_service.h"
#include "services/server_preferences.h"
#include "services/token_storage.h"
#include "services/user_service.h"
#include "services/windows/windows_vpn_service.h"
#include "task_runner.h"
#include "utils/links/register_deep_link.h"

#include <QDir>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

// Refers to the plugin classes of statically linked QML modules, so that the linker keeps them and
// the engine can find their types.
Q_IMPORT_QML_PLUGIN(ZelmoraPlugin)
Q_IMPORT_QML_PLUGIN(ZelmoraAppPlugin)

namespace {

// Adds a parent before its children, and siblings in childItems() order; find() relies on this. A
// hidden item ends its whole branch, so nothing beneath it is reported.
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
    // Everything the backend is asked stays unanswered unless a test says otherwise.
    _backend->setFallback(ScriptedAnswer::noAnswer());
    setupInjection();
    sl.registerLazySingleton<TokenStorage>(
        [secrets = _secrets] { return std::make_shared<TokenStorage>(secrets); });
    // A stored session, so that signing out asks the backend (and waits for it) as it would.
    runTask(sl.get<TokenStorage>()->write(AuthTokens(QStringLiteral("access-0"),
                                                     QStringLiteral("refresh-0"), 1800,
                                                     QDateTime::currentDateTime())));

    HolderProvider::Makers makers;
    // A real holder from the registry, remembered as the newest of its type.
    const auto real = [this, &makers]<typename Holder>(QPointer<Holder>& newest,
                                                       HolderProvider::Maker<Holder> make) {
        // The maker outlives this constructor inside _holders and keeps a reference to newest, so
        // newest has to be a member of the harness. As a QPointer it becomes null once the holder
        // is destroyed, and does not keep it alive.
        makers.add<Holder>([this, &newest, make] {
            std::shared_ptr<Holder> holder = make();
            _created << QString::fromLatin1(Holder::staticMetaObject.className());
            newest = holder.get();
            return holder;
        });
    };
    // The gate names a platform, so that a retry asks the backend.
    real(_gate, std::function([] {
             return std::make_shared<AppGateCubit>(sl.get<AppVersionService>(),
                                                   QStringLiteral("desktop-test"));
         }));
    real(_auth, std::function([] { return sl.get<AuthBloc>(); }));
    real(_login, std::function([] { return sl.get<LoginCubit>(); }));
    real(_registerLink, std::function([] { return sl.get<RegisterLinkCubit>(); }));
    real(_registration, std::function([] { return sl.get<RegisterCubit>(); }));
    real(_servers, std::function([] {
             auto servers = sl.get<ServersCubit>();
             servers->load();
             return servers;
         }));
    // The profile loads as the application's holder table has it; premium is judged on the
    // harness's own date.
    real(_profile, std::function([this] {
             auto profile = std::make_shared<ProfileCubit>(sl.get<UserService>(), _clock);
             profile->load();
             return profile;
         }));

    _tunnel->holdStop = true;
    real(_vpn, std::function([this] {
             auto vpn = std::make_shared<VpnBloc>(
                 std::make_shared<WindowsVpnService>(_tunnel.get(), Clock::system(),
                                                     HttpClientSettings{}),
                 sl.get<KeyService>(), sl.get<ServerPreferences>());
             // The bloc is both sender and context, and the lambda holds it by raw pointer: the
             // connection ends with the bloc, whereas a captured shared_ptr would keep the bloc
             // alive through its own connection.
             QObject::connect(vpn.get(), &VpnBloc::stateChanged, vpn.get(),
                              [this, bloc = vpn.get()] { noteVpnRequest(bloc->state()); });
             return vpn;
         }));
    // Installed before the engine loads Main.qml, because views created during the load may
    // already ask for them.
    _holders = std::make_unique<HolderProvider>(std::move(makers));
    HolderProvider::install(_holders.get());
    NoticeCenter::install(&_notices);
    LinkActions::install(&_linkActions);
    RouteGenerator::install(&_routes);
    LinkOpener::replace(_opener);

    _engine = std::make_unique<QQmlApplicationEngine>();
    prepareViews(*_engine);
    _engine->load(QUrl(QStringLiteral("qrc:/Zelmora/Main.qml")));
    // A failed load leaves no root objects, so value(0) gives null and the check below ends the
    // process. The rest of the constructor can then use _window without testing it.
    _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().value(0));
    if (!_window)
        qFatal("the main window did not load");
    setupDesktopWindow(*_window);
    // The screens are driven at the start size; fitting it into the offscreen screen (800 tall,
    // room kept for a frame) would leave 764.
    if (QGuiApplication::platformName() == u"offscreen")
        _window->resize(DesktopWindowSettings::initialSize);
    QMetaObject::invokeMethod(_window, "start");
    if (!QTest::qWaitForWindowExposed(_window))
        qWarning("window not exposed");
    // Exposed only means that the window can be painted; this gives work queued by start() some
    // time to run before the test acts.
    settle(100);
}

ViewHarness::~ViewHarness() {
    // Destroys the QML objects first, while the holders and other installed objects they use still
    // exist. The window belongs to the engine, so _window must not be used after this.
    _engine.reset();
    LinkOpener::replace(nullptr);
}

// Logs what a VPN state change says was requested. A state equal to _seamVpnState is left out, so
// it does not count as a request. Connecting counts only at the preparing stage, as "connect:de-1"
// for server de-1, so later stages of the same attempt add no further entry.
void ViewHarness::noteVpnRequest(const VpnState& state) {
    if (_seamVpnState && state == *_seamVpnState)
        return;
    if (const auto* connecting = std::get_if<VpnConnecting>(&state);
        connecting && connecting->stage == VpnStage::preparing)
        _vpnRequests << QStringLiteral("connect:%1").arg(connecting->server.code);
    else if (std::holds_alternative<VpnDisconnecting>(state))
        _vpnRequests << QStringLiteral("disconnect");
}

// Matches the path exactly, without the query and whatever the method, and keeps the order of the
// backend's record.
QList<RecordedRequest> ViewHarness::requestsTo(const QString& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : _backend->requests())
        if (request.path == path)
            matching << request;
    return matching;
}

UserProfile ViewHarness::account(const QString& username, bool premium,
                                 std::optional<QDateTime> premiumUntil,
                                 std::optional<QDateTime> expiresAt) {
    UserProfile profile;
    profile.id = 7;
    profile.username = username;
    // The tier follows the flag alone; premiumUntil is stored as given, so a test can pair a
    // premium tier with a date already past.
    profile.tier = premium ? QStringLiteral("premium") : QStringLiteral("free");
    profile.premiumUntil = std::move(premiumUntil);
    profile.expiresAt = std::move(expiresAt);
    return profile;
}

QStringList ViewHarness::loginsSent() const {
    QStringList logins;
    for (const RecordedRequest& request : requestsTo(ApiConstants::login)) {
        // A body that is not a JSON object becomes an empty one, so such a request still counts
        // and shows as ":".
        const QJsonObject body = request.json().toObject();
        logins << body.value("username").toString() + u':' + body.value("password").toString();
    }
    return logins;
}

QStringList ViewHarness::registrationsSent() const {
    QStringList accounts;
    for (const RecordedRequest& request : requestsTo(ApiConstants::registerAccount)) {
        const QJsonObject body = request.json().toObject();
        // Each entry reads register|first name|last name|password|phone|key|username. A missing
        // value leaves an empty slot, so the positions stay fixed.
        QStringList fields{QStringLiteral("register")};
        for (const char* name : {"first_name", "last_name", "password", "phone_number"})
            fields << body.value(QLatin1StringView(name)).toString();
        fields << QString::fromUtf8(request.header("register-key").value_or(QByteArray()))
               << body.value("username").toString();
        accounts << fields.join(u'|');
    }
    return accounts;
}

int ViewHarness::catalogueRequests() const {
    return int(requestsTo(ApiConstants::myServers).size());
}

// Takes one account request off for each catalogue request, on the footing that loading the
// catalogue also asks for the account: 3 account requests and 1 catalogue request count as 2. A
// change in what a catalogue load asks for has to be reflected here.
int ViewHarness::profileRequests() const {
    return int(requestsTo(ApiConstants::me).size()) - catalogueRequests();
}

int ViewHarness::botLinkRequests() const {
    return int(requestsTo(ApiConstants::generateRegisterLink).size());
}

// Returns the last match in tree order, so among equal names on several visible screens the one
// later in the tree wins. Null when nothing visible has the name.
QQuickItem* ViewHarness::find(const QString& objectName) const {
    QList<QQuickItem*> found;
    collect(_window ? _window->contentItem() : nullptr, objectName, found);
    return found.isEmpty() ? nullptr : found.last();
}

int ViewHarness::depth() const {
    QQuickItem* stack = navigator();
    return stack ? stack->property("depth").toInt() : 0;
}

RootGateModel::Screen ViewHarness::rootScreen() const {
    QQuickItem* gate = find(QStringLiteral("rootGate"));
    if (!gate) {
        // The root gate is hidden while a screen is pushed over it.
        QQuickItem* stack = navigator();
        // Stays empty when there is no stack; the gate is then null and the result falls back to
        // Splash.
        QVariant first;
        if (stack)
            QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QVariant, first),
                                      Q_ARG(QVariant, 0), Q_ARG(QVariant, 0));
        gate = first.value<QQuickItem*>();
    }
    return RootGateModel::Screen(gate ? gate->property("screen").toInt() : RootGateModel::Splash);
}

bool ViewHarness::showsOnTop(const QString& objectName) const {
    QQuickItem* stack = navigator();
    auto* top = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    if (!top)
        return false;
    // Tested apart from collect(), which would pass over the current item while it is hidden.
    if (top->objectName() == objectName)
        return true;
    QList<QQuickItem*> found;
    collect(top, objectName, found);
    return !found.isEmpty();
}

// Pastes url into a script string, so it must not contain double quotes or backslashes. A failed
// push is only logged; callers see it by what is on top.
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
    // A child context sees the names of the stack's own context plus routeProperties. Passing the
    // names as data spares them the escaping that pasting into the expression would need.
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
    // The screen and its registration holder may appear only after some event processing, so both
    // are awaited, up to qWaitFor's default timeout.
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
    // Must come before the centre is computed, since scrolling moves the item in the scene. The
    // click goes to a window position: an item of 100 by 40 at (20, 200) is pressed at (70, 220),
    // and anything lying over that point receives it instead.
    bringIntoView(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
}

void ViewHarness::bringIntoView(QQuickItem* item) {
    // A window fitted into a small screen is shorter than its pages: scroll every page that holds
    // the item (anything with a contentY) until the item is inside it, as a user would.
    for (QQuickItem* page = item->parentItem(); page; page = page->parentItem()) {
        const QVariant contentY = page->property("contentY");
        if (!contentY.isValid() || !page->property("contentHeight").isValid())
            continue;
        const QRectF shown = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
        // Distance to scroll, measured against the page's visible area. On a page 600 high, an
        // item from 700 to 740 needs min(700, 140) = 140. One from 50 to 750 is taller than the
        // page and needs min(50, 150) = 50, which stops at its top edge instead of pushing that
        // out of view.
        qreal by = 0;
        if (shown.top() < 0)
            by = shown.top();
        else if (shown.bottom() > page->height())
            by = std::min(shown.top(), shown.bottom() - page->height());
        if (by != 0) {
            page->setProperty("contentY", contentY.toReal() + by);
            // Lets the layout follow the scroll before the item is measured against the next page
            // outwards.
            QCoreApplication::processEvents();
        }
    }
}

void ViewHarness::click(const QString& objectName) {
    click(find(objectName));
}

// Types into the item named after the field plus "Input", so "username" looks for "usernameInput".
// Text already in the field is not cleared first.
void ViewHarness::typeInto(const QString& fieldObjectName, const QString& text) {
    QQuickItem* input = find(fieldObjectName + QStringLiteral("Input"));
    if (!input) {
        QTest::qFail("no such text field", __FILE__, __LINE__);
        return;
    }
    input->forceActiveFocus();
    for (const QChar c : text) {
        // Latin letter key codes equal the upper-case character, so "a" is sent as Key_A. The text
        // argument carries the character itself, which keeps its case and lets other scripts be
        // typed.
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, _window, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, _window, key, QString(c), Qt::NoModifier);
    }
    QCoreApplication::processEvents();
}

void ViewHarness::pressReturnIn(const QString& fieldObjectName) {
    QQuickItem* input = find(fieldObjectName + QStringLiteral("Input"));
    // Without such a field the key still goes to the window, and so to whatever has focus there.
    if (input)
        input->forceActiveFocus();
    QTest::keyClick(_window, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void ViewHarness::settle(int ms) {
    // Keeps processing events for the whole time, unlike a plain sleep, but waits for no
    // particular condition.
    QTest::qWait(ms);
}

bool ViewHarness::screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
    // False here just means that no picture was asked for, so a test should not treat it as a
    // failure by itself.
    if (folder.isEmpty() || !_window)
        return false;
    QDir().mkpath(folder);
    const QImage picture = _window->grabWindow();
    return !picture.isNull() && picture.save(folder + u'/' + name + QStringLiteral(".png"));
}
