#pragma once

#include "app/holder_provider.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "app/route_generator.h"
#include "recording_link_opener.h"
#include "scripted_holder.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

// The whole interface in its window, over scripted state holders: the shared holders start as
// the real ones do (AppGateChecking, AuthUnknown, VpnInitial), each login screen gets its own
// LoginCubit stand-in, and handing a login's success to the scripted AuthBloc signs it in.
class ViewHarness {
public:
    ViewHarness();
    ~ViewHarness();

    ScriptedHolder* gate() const { return _gate; }
    ScriptedHolder* auth() const { return _auth; }
    ScriptedHolder* vpn() const { return _vpn; }
    // The newest login screen's holder.
    ScriptedHolder* login() const { return _login; }
    // The newest holders of the home, profile and registration screens.
    ScriptedHolder* servers() const { return _servers; }
    ScriptedHolder* profile() const { return _profile; }
    ScriptedHolder* registerLink() const { return _registerLink; }
    ScriptedHolder* registration() const { return _registration; }
    // Holder types in the order they were made.
    const QStringList& creationOrder() const { return _created; }
    RecordingLinkOpener& links() { return *_opener; }
    NoticeCenter& notices() { return _notices; }
    RouteGenerator& routes() { return _routes; }
    QQuickWindow* window() const { return _window; }

    // The visible item with this objectName (the topmost when several), or null.
    QQuickItem* find(const QString& objectName) const;
    QQuickItem* navigator() const { return find(QStringLiteral("navigator")); }
    int depth() const;
    // The screen the root gate shows ("splash", "welcome", …).
    QString rootScreen() const;
    // The first screen visible to the user: the top of the navigator.
    bool showsOnTop(const QString& objectName) const;

    // Real input: a click in the middle of the item, and typing into a text field.
    void click(QQuickItem* item);
    void click(const QString& objectName);
    void typeInto(const QString& fieldObjectName, const QString& text);
    void pressReturnIn(const QString& fieldObjectName);
    // Lets transitions and animations finish.
    void settle(int ms = 450);

    // Pushes a screen by its URL, as the screens themselves do.
    void push(const QString& url);
    // Pushes the account form as a registration link with these names opens it; true once the
    // form and its holder are up.
    bool pushRegisterForm(const QString& firstName, const QString& lastName);

    // Takes the window's picture into $ZELMORA_SCREENSHOT_DIR/<name>.png.
    bool screenshot(const QString& name);

private:
    NoticeCenter _notices{Clock::system()};
    LinkActions _linkActions{_notices};
    std::shared_ptr<RecordingLinkOpener> _opener = std::make_shared<RecordingLinkOpener>();
    std::unique_ptr<HolderProvider> _holders;
    RouteGenerator _routes{nullptr};
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QPointer<QQuickWindow> _window;
    QPointer<ScriptedHolder> _gate;
    QPointer<ScriptedHolder> _auth;
    QPointer<ScriptedHolder> _vpn;
    QPointer<ScriptedHolder> _login;
    QPointer<ScriptedHolder> _servers;
    QPointer<ScriptedHolder> _profile;
    QPointer<ScriptedHolder> _registerLink;
    QPointer<ScriptedHolder> _registration;
    QStringList _created;
};
