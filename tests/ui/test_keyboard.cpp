/*
 * Drives the interface held by a ViewHarness with synthetic key, mouse and wheel events, then
 * checks focus, stack depth, requests and item properties. Qt Test runs each private slot, feeding
 * it rows from the slot of the same name ending in _data, and every row starts on a new harness. A
 * test names a route; open() publishes states and clicks through the controls until that screen is
 * on top, and only then does the test send its own input. Helpers return void because the QTest
 * macros inside them leave with a bare return.
 */
#include "screen_states.h"
#include "view_harness.h"

#include <QTest>

#include <cmath>

using namespace ScreenStates;

// The interface without a mouse: the back keys, where the focus lands on each screen, the Tab
// order, Enter and Space on buttons, dialogs holding the keyboard, the refresh keys; and the
// pulse, which runs only while the home screen can be seen and keeps its phase.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, not once per test function, so stack, focus and
    // published states never carry over from one row to the next. The gate is opened here because
    // the routes go on to publish sign-in states and look for the screens behind it; only the
    // maintenance route replaces this state.
    void init() {
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
    }
    void cleanup() { _ui.reset(); }

    // Escape, Alt+Left and the mouse's back button do what the back button does: close the top
    // screen, and nothing on the first one.
    void backKeysCloseTheTopScreen_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expectedTop");
        QTest::addColumn<int>("expectedDepth");
        // Ten routes are crossed with three inputs, giving 30 rows. The strings are the ones
        // pressBack() compares against, so a new input needs a branch there too.
        const QStringList inputs{"escape", "alt+left", "mouse back"};
        for (const QString& input : inputs) {
            const QByteArray suffix = " / " + input.toUtf8();
            // The expected depth is what remains after one close. Profile lies directly over home,
            // so 2 becomes 1; legal lies over about over home, so 3 becomes 2.
            QTest::newRow("profile" + suffix) << "profile" << input << "homeScreen" << 1;
            QTest::newRow("about" + suffix) << "about" << input << "homeScreen" << 1;
            QTest::newRow("servers" + suffix) << "servers" << input << "homeScreen" << 1;
            QTest::newRow("legal" + suffix) << "legal" << input << "aboutScreen" << 2;
            QTest::newRow("settings" + suffix) << "settings" << input << "profileScreen" << 2;
            QTest::newRow("login" + suffix) << "login" << input << "welcomeScreen" << 1;
            QTest::newRow("register intro" + suffix)
                << "registerIntro" << input << "welcomeScreen" << 1;
            // The form is pushed straight onto the welcome screen by pushForm(), without the intro
            // in between, so going back lands on welcome at depth 1.
            QTest::newRow("register form" + suffix)
                << "registerForm" << input << "welcomeScreen" << 1;
            // The last two rows start on the bottom screen, where there is nothing to close: name
            // and depth must stay as they were.
            QTest::newRow("home stays" + suffix) << "home" << input << "homeScreen" << 1;
            QTest::newRow("welcome stays" + suffix) << "welcome" << input << "welcomeScreen" << 1;
        }
    }
    void backKeysCloseTheTopScreen() {
        QFETCH(QString, route);
        QFETCH(QString, input);
        QFETCH(QString, expectedTop);
        QFETCH(int, expectedDepth);
        open(route);
        pressBack(input);
        // The depth is checked twice on purpose. The first check waits for the close to happen;
        // the second, after things settle, catches one press closing two screens, such as legal
        // going from 3 to 2 and then on to 1. For the rows that stay at depth 1 the first check
        // passes at once, so the second is the one that counts.
        QTRY_COMPARE(_ui->depth(), expectedDepth);
        _ui->settle();
        QCOMPARE(_ui->depth(), expectedDepth);
        QVERIFY(_ui->showsOnTop(expectedTop));
    }

    // With a dialog open the back keys belong to it: they close it (the screen stays), or do
    // nothing where the dialog has no way out but its button.
    void backKeysWithADialogOpen_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("stillOpen");
        const QStringList inputs{"escape", "alt+left", "mouse back"};
        for (const QString& input : inputs) {
            const QByteArray suffix = " / " + input.toUtf8();
            QTest::newRow("about sign-out" + suffix) << "about"
                                                     << "logoutDialogCard" << input << false;
            QTest::newRow("profile sign-out" + suffix) << "profile"
                                                       << "logoutDialogCard" << input << false;
            QTest::newRow("registration failure" + suffix)
                << "registerForm"
                << "registerErrorDialogCard" << input << false;
            // The one dialog here that back keys must not close, hence true in the last column.
            QTest::newRow("registration success" + suffix)
                << "registerForm"
                << "registerSuccessDialogCard" << input << true;
        }
    }
    void backKeysWithADialogOpen() {
        QFETCH(QString, route);
        QFETCH(QString, dialog);
        QFETCH(QString, input);
        QFETCH(bool, stillOpen);
        open(route);
        // Name and depth are taken before the dialog opens, so the checks below can tell that the
        // back key did not also reach the screen underneath.
        const QString screen = topScreen();
        const int depth = _ui->depth();
        openDialog(dialog);
        pressBack(input);
        // A fixed wait rather than a polling check: for a dialog that must stay open, polling
        // would pass at once and miss a late close.
        _ui->settle(300);
        QCOMPARE(bool(_ui->find(dialog)), stillOpen);
        QCOMPARE(_ui->depth(), depth);
        QVERIFY(_ui->showsOnTop(screen));
        // Dismissing the sign-out dialog must not count as confirming it.
        QVERIFY(!_ui->signingOut());
    }

    // Each screen hands the keyboard to its first control on arrival: the first empty field of
    // a form, the connect button on home, the way back on the reading screens.
    void focusOnArrival_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("focused");
        QTest::newRow("home") << "home"
                              << "connectButton";
        QTest::newRow("welcome") << "welcome"
                                 << "welcomeLoginButton";
        QTest::newRow("login") << "login"
                               << "usernameFieldInput";
        QTest::newRow("register intro") << "registerIntro"
                                        << "telegramButton";
        // This route fills in both names, which makes the username the first empty field. The next
        // row passes empty names, so the focus belongs in the last name field instead.
        QTest::newRow("register form, names from the link") << "registerForm"
                                                            << "usernameFieldInput";
        QTest::newRow("register form, no names") << "registerFormEmpty"
                                                 << "lastNameFieldInput";
        QTest::newRow("profile") << "profile"
                                 << "backButton";
        QTest::newRow("about") << "about"
                               << "backButton";
        QTest::newRow("legal") << "legal"
                               << "backButton";
        QTest::newRow("servers") << "servers"
                                 << "backButton";
        QTest::newRow("maintenance") << "maintenance"
                                     << "blockingAction";
        // Covers the return to home: the profile is opened and closed again, and the focus must
        // come back to the connect button.
        QTest::newRow("back on home") << "homeAfterProfile"
                                      << "connectButton";
    }
    void focusOnArrival() {
        QFETCH(QString, route);
        QFETCH(QString, focused);
        open(route);
        // Polled, because the focus may arrive a little after the screen itself.
        QTRY_COMPARE(focusName(), focused);
    }

    // Tab walks the controls in reading order and comes round again; Shift+Tab walks back.
    void tabFollowsReadingOrder_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("order");
        // The first control is repeated at the end of each list to prove that the order wraps
        // round. Home has four controls and five entries, which makes four Tabs forward and four
        // steps back.
        QTest::newRow("home") << "home"
                              << QStringList{"connectButton", "serverSelector", "profileButton",
                                             "aboutButton", "connectButton"};
        QTest::newRow("login")
            << "login"
            << QStringList{"usernameFieldInput",   "passwordFieldInput", "passwordVisibilityButton",
                           "forgotPasswordButton", "loginSubmitButton",  "signUpButton",
                           "backButton",           "usernameFieldInput"};
        QTest::newRow("about") << "about" << QStringList{"backButton",  "privacyTile", "termsTile",
                                                         "supportTile", "shareTile",   "logoutTile",
                                                         "backButton"};
    }
    void tabFollowsReadingOrder() {
        QFETCH(QString, route);
        QFETCH(QStringList, order);
        open(route);
        // The walk is relative to the starting control, so it must not begin before the focus has
        // arrived there.
        QTRY_COMPARE(focusName(), order.first());
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(_ui->window(), Qt::Key_Tab);
            QCOMPARE(focusName(), order.at(i));
        }
        // The focus is on the last entry now, so walking back starts at the one before it: with
        // five entries, i runs from 3 down to 0.
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab, so the
            // test sends it in that form.
            QTest::keyClick(_ui->window(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusName(), order.at(i));
        }
    }

    // In the smallest window, a control reached with Tab below the fold is scrolled into view,
    // and the mouse wheel scrolls the page without taking the focus from a field.
    void focusedControlIsScrolledIntoView_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("target");
        QTest::newRow("about, last tile") << "about"
                                          << "logoutTile";
        QTest::newRow("register form, submit") << "registerForm"
                                               << "registerSubmitButton";
    }
    void focusedControlIsScrolledIntoView() {
        QFETCH(QString, route);
        QFETCH(QString, target);
        // Resized before the route is opened, so the screen is already laid out for the small
        // window when its controls are measured.
        _ui->window()->resize(380, 680);
        open(route);
        _ui->settle();
        QQuickItem* control = _ui->find(target);
        QVERIFY(control);
        // A precondition of the test: a control that is visible from the start would pass the
        // later check without any scrolling.
        QVERIFY2(!onView(control), "the control should start below the fold");
        // The limit of 20 presses stops the loop when Tab never reaches the target; the comparison
        // below then fails and shows where the focus ended up.
        for (int i = 0; i < 20 && focusName() != target; ++i)
            QTest::keyClick(_ui->window(), Qt::Key_Tab);
        QCOMPARE(focusName(), target);
        // Focus moves at once but the scroll may still be under way, so the position is polled.
        QTRY_VERIFY(onView(control));
        QQuickItem* bar = _ui->find("pageScrollBar");
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
    }

    void wheelLeavesTheFocusInTheField() {
        _ui->window()->resize(380, 680);
        open("registerForm");
        // Typing puts the focus in the field, and the next check confirms it before the wheel is
        // turned.
        _ui->typeInto("usernameField", "ali");
        QCOMPARE(focusName(), QStringLiteral("usernameFieldInput"));
        QQuickItem* page = _ui->find("registerScreen");
        const QPointF point(page->width() / 2, page->height() / 2);
        // Wheel angles come in eighths of a degree, 120 to a usual notch, so -360 is three
        // notches. A negative y scrolls towards the end of the page, which is why contentY must
        // grow.
        QWheelEvent wheel(point, _ui->window()->mapToGlobal(point), QPoint(), QPoint(0, -360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously and leaves ownership with the caller, as an event on
        // the stack needs; postEvent would take ownership and require one on the heap.
        QCoreApplication::sendEvent(_ui->window(), &wheel);
        _ui->settle(600);
        QCOMPARE(focusName(), QStringLiteral("usernameFieldInput"));
        // Proves that the wheel really scrolled. Without it the focus check above would also pass
        // if the event had been ignored.
        QVERIFY(flickableOf(page)->property("contentY").toReal() > 0);
    }

    // Enter, the keypad's Enter and Space press the focused button.
    void keysPressTheFocusedButton_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("key");
        const QList<QPair<QByteArray, int>> keys{
            {"return", Qt::Key_Return}, {"enter", Qt::Key_Enter}, {"space", Qt::Key_Space}};
        for (const auto& [name, key] : keys) {
            QTest::newRow("about tile / " + name) << "about" << key;
            QTest::newRow("connect button / " + name) << "home" << key;
        }
    }
    void keysPressTheFocusedButton() {
        QFETCH(QString, route);
        QFETCH(int, key);
        open(route);
        if (route == u"about") {
            QTRY_COMPARE(focusName(), QStringLiteral("backButton"));
            // The about screen starts on its back button, so one Tab is needed to reach the first
            // tile before the key under test is sent.
            QTest::keyClick(_ui->window(), Qt::Key_Tab);
            QCOMPARE(focusName(), QStringLiteral("privacyTile"));
            QTest::keyClick(_ui->window(), Qt::Key(key));
            QTRY_VERIFY(_ui->showsOnTop("legalScreen"));
        } else {
            QTRY_COMPARE(focusName(), QStringLiteral("connectButton"));
            QTest::keyClick(_ui->window(), Qt::Key(key));
            // The whole list is compared, so the press must have produced one connect request, for
            // the server id that signIn() published with the catalogue.
            QTRY_COMPARE(_ui->vpnRequests(), QStringList{"connect:de-1"});
        }
    }

    // The sign-out dialog opens on the safe choice, Tab cycles inside it, and the focus goes
    // back to the row that opened it; choosing "إلغاء" signs nobody out.
    void signOutDialogHoldsTheKeyboard_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("row");
        QTest::newRow("about") << "about"
                               << "logoutTile";
        QTest::newRow("profile") << "profile"
                                 << "logoutRow";
    }
    void signOutDialogHoldsTheKeyboard() {
        QFETCH(QString, route);
        QFETCH(QString, row);
        open(route);
        // The row gets the focus as if reached with Tab and is pressed with Return, so there is a
        // focused row for the dialog to hand the keyboard back to.
        _ui->find(row)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(_ui->window(), Qt::Key_Return);
        QTRY_VERIFY(_ui->find("logoutDialogCard"));
        QCOMPARE(focusName(), QStringLiteral("dialogSecondaryButton"));
        // The dialog opens on the secondary button, so three Tabs go to primary, secondary and
        // primary again. The second step back to primary shows that the focus wraps inside the
        // dialog and does not leak to the screen below.
        const QStringList cycle{"dialogPrimaryButton", "dialogSecondaryButton",
                                "dialogPrimaryButton"};
        for (const QString& expected : cycle) {
            QTest::keyClick(_ui->window(), Qt::Key_Tab);
            QCOMPARE(focusName(), expected);
        }
        // This step back matters for what follows: it moves from the primary to the secondary
        // button, so the Return below cancels. Pressed on the primary button it would confirm the
        // sign-out.
        QTest::keyClick(_ui->window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("dialogSecondaryButton"));
        QTest::keyClick(_ui->window(), Qt::Key_Return);
        QTRY_VERIFY(!_ui->find("logoutDialogCard"));
        QCOMPARE(focusName(), row);
        QVERIFY(!_ui->signingOut());
    }

    // F5 and Ctrl+R load the server list again, as pulling it down does; elsewhere they do
    // nothing.
    void refreshKeys_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("reloads");
        // Keys and modifiers are stored as plain ints to fit the columns and are cast back when
        // the key is sent; 0 means no modifier.
        QTest::newRow("F5 on the list") << "servers" << int(Qt::Key_F5) << 0 << true;
        QTest::newRow("Ctrl+R on the list")
            << "servers" << int(Qt::Key_R) << int(Qt::ControlModifier) << true;
        QTest::newRow("R alone") << "servers" << int(Qt::Key_R) << 0 << false;
        QTest::newRow("F5 on home") << "home" << int(Qt::Key_F5) << 0 << false;
    }
    void refreshKeys() {
        QFETCH(QString, route);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, reloads);
        open(route);
        // Counted after the route is open, so requests made while getting there are left out and
        // only the key's own effect is measured.
        const int before = _ui->catalogueRequests();
        QTest::keyClick(_ui->window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The wait gives an unwanted request time to show up in the rows that expect none; there
        // the polling check alone would pass immediately. In the other rows polling allows the
        // request to take longer.
        _ui->settle(100);
        QTRY_COMPARE(_ui->catalogueRequests(), before + (reloads ? 1 : 0));
        // The key must leave the stack alone as well: the server list lies over home at depth 2,
        // home itself is at depth 1.
        QCOMPARE(_ui->depth(), route == u"servers" ? 2 : 1);
    }

    // The rings move only while the home screen can be seen, and carry on when it shows again.
    void pulseRunsOnlyWhileHomeIsSeen_data() {
        QTest::addColumn<QString>("cover");
        QTest::newRow("profile over home") << "profile";
        QTest::newRow("about over home") << "about";
        QTest::newRow("server list over home") << "servers";
        QTest::newRow("window hidden") << "hide";
        QTest::newRow("window minimized") << "minimize";
    }
    void pulseRunsOnlyWhileHomeIsSeen() {
        QFETCH(QString, cover);
        open("home");
        QQuickItem* button = _ui->find("connectButton");
        // The rings must be moving before they are covered, or the stop checked below would prove
        // nothing.
        QVERIFY(button->property("pulsing").toBool());
        if (cover == u"hide") {
            _ui->window()->hide();
        } else if (cover == u"minimize") {
            _ui->window()->showMinimized();
        } else {
            // The user is signed in already, so signIn() inside open() returns early and the cover
            // is simply pushed over the running home screen.
            open(cover);
        }
        QTRY_VERIFY(!button->property("pulsing").toBool());
        // Read only after pulsing has turned false. The value must then stay the same across the
        // wait, which shows that the animation is halted and not merely hidden.
        const qreal still = button->property("pulse").toReal();
        _ui->settle(200);
        QCOMPARE(button->property("pulse").toReal(), still);

        // Each cover is undone in its own way: the window is shown again, or the covering screen
        // is closed with Escape.
        if (cover == u"hide" || cover == u"minimize")
            _ui->window()->showNormal();
        else
            pressBack("escape");
        QTRY_VERIFY(button->property("pulsing").toBool());
        // A changed value shows that the rings really move again, beyond the pulsing flag being
        // set.
        QTRY_VERIFY(button->property("pulse").toReal() != still);
    }

    // Between busy and settled the round time changes, not the phase: the rings carry on from
    // where they are.
    void pulseKeepsItsPhase_data() {
        QTest::addColumn<QList<VpnState>>("states");
        QTest::addColumn<QList<int>>("rounds");
        // States and rounds are parallel lists: entry i of rounds is the pulseRound expected once
        // state i is published. Busy states use 1400 and settled ones 3000.
        QTest::newRow("connect") << QList<VpnState>{VpnConnecting{{}, VpnStage::connecting},
                                                    VpnConnected{}}
                                 << QList<int>{1400, 3000};
        QTest::newRow("disconnect")
            << QList<VpnState>{VpnDisconnecting{}, VpnDisconnected{}} << QList<int>{1400, 3000};
    }
    void pulseKeepsItsPhase() {
        QFETCH(QList<VpnState>, states);
        QFETCH(QList<int>, rounds);
        open("home");
        QQuickItem* button = _ui->find("connectButton");
        // Each state is published on top of the previous one. The connect row starts from the
        // disconnected state set by signIn(), so it goes from settled to 1400 and then back to
        // 3000, testing the phase at both changes.
        for (qsizetype i = 0; i < states.size(); ++i) {
            // Somewhere inside a round, away from its start.
            QTRY_VERIFY(button->property("pulse").toReal() > 0.2);
            // Read directly before publishing. The rings move as time passes, so any wait placed
            // between here and the comparison with this value would make it fail.
            const qreal before = button->property("pulse").toReal();
            _ui->publish(_ui->vpn(), states.at(i));
            QCOMPARE(button->property("pulseRound").toInt(), rounds.at(i));
            QCOMPARE(button->property("pulse").toReal(), before);
            QTRY_VERIFY(button->property("pulse").toReal() != before);
            // Moving on from there, not from the rim.
            const qreal after = button->property("pulse").toReal();
            // Moving on means a larger value, or a small one once a new round has begun. From 0.9,
            // both 0.95 and 0.05 are accepted, while 0.7 would be a step backwards and fails.
            QVERIFY(after > before || after < 0.5);
        }
    }

    // A notice leaves uncovered whatever can be pressed at the bottom of the screen; in the
    // smallest window, where the page scrolls, it stays reachable above the notice.
    void noticesCoverNothingPressable_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("size");
        const QList<QSize> sizes{QSize(420, 800), QSize(380, 680)};
        for (const QSize& size : sizes) {
            // Only makes the row names distinct, for example "login 380x680".
            const QByteArray suffix =
                QStringLiteral(" %1x%2").arg(size.width()).arg(size.height()).toUtf8();
            QTest::newRow("welcome" + suffix) << "welcome"
                                              << "welcomeRegisterButton" << size;
            QTest::newRow("login" + suffix) << "login"
                                            << "signUpButton" << size;
        }
    }
    void noticesCoverNothingPressable() {
        QFETCH(QString, route);
        QFETCH(QString, control);
        QFETCH(QSize, size);
        _ui->window()->resize(size);
        open(route);
        _ui->notices().showFailure(QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة"));
        QTRY_VERIFY(_ui->find("notice"));
        QQuickItem* card = _ui->find("notice");
        // Positions are measured only after the notice is fully opaque and things have settled, so
        // that no rectangle is taken in the middle of a movement.
        QTRY_COMPARE(card->opacity(), 1.0);
        _ui->settle(400);
        QQuickItem* pressable = _ui->find(control);
        QVERIFY(pressable);
        // The object name is built from the route, "login" giving "loginScreen", so routes in this
        // table must follow that pattern. A screen with no flickable has nothing to scroll and is
        // measured as it stands.
        if (QQuickItem* page = flickableOf(_ui->find(route + "Screen"))) {
            // The furthest scroll position is the content height less the visible height: 800 in a
            // page of 680 gives 120. Content shorter than the page gives a negative number, which
            // qMax turns into 0.
            const qreal end = page->property("contentHeight").toReal() - page->height();
            page->setProperty("contentY", qMax<qreal>(0, end));
        }
        // Notice and control may have different parents, so both rectangles are mapped to scene
        // coordinates before their edges are compared. Touching edges are allowed.
        const QRectF notice = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QRectF target =
            pressable->mapRectToScene(QRectF(0, 0, pressable->width(), pressable->height()));
        QVERIFY2(target.bottom() <= notice.top(),
                 qPrintable(QStringLiteral("%1 ends at %2, the notice starts at %3")
                                .arg(control)
                                .arg(target.bottom())
                                .arg(notice.top())));
        // Scrolling to the end must not push the control out at the top either.
        QVERIFY(target.top() >= 0);
        // Still pressable while the notice shows.
        _ui->click(pressable);
        // Both controls in the table lead to the register intro, so one check serves every row.
        QTRY_VERIFY(_ui->showsOnTop("registerIntroScreen"));
    }

private:
    // Gives an empty string when nothing has the focus, so a comparison fails with readable names
    // instead of following a null pointer.
    QString focusName() const {
        QQuickItem* item = _ui->window()->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    // A pushed screen is the navigator's current item and gives its own name. At the root the
    // current item is the gate, so the name is taken one level further in, from the item its
    // loader holds. Returns an empty string if no screen is there.
    QString topScreen() const {
        QQuickItem* stack = _ui->navigator();
        auto* top = stack->property("currentItem").value<QQuickItem*>();
        if (top && top->objectName() == u"rootGate") {
            // The gate shows its screen through a loader, its one child.
            const QList<QQuickItem*> children = top->childItems();
            auto* shown = children.isEmpty()
                              ? nullptr
                              : children.first()->property("item").value<QQuickItem*>();
            return shown ? shown->objectName() : QString();
        }
        return top ? top->objectName() : QString();
    }
    // Searches all descendants and returns the first flickable, or null if there is none. The
    // class is matched by name because QQuickFlickable is declared in Qt's private headers;
    // inherits() also accepts types derived from it. The screen passed in must not be null.
    static QQuickItem* flickableOf(QQuickItem* screen) {
        const auto flickables = screen->findChildren<QQuickItem*>();
        for (QQuickItem* item : flickables)
            if (item->inherits("QQuickFlickable"))
                return item;
        return nullptr;
    }
    // True only if the full height of the control lies inside the window; the horizontal position
    // is not looked at. In a window 680 high, a control from 660 to 700 counts as out of view.
    bool onView(QQuickItem* control) const {
        const QRectF area =
            control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        return area.top() >= 0 && area.bottom() <= _ui->window()->height();
    }

    // Does nothing when the home screen already exists, so routes can build on each other and a
    // cover can be opened from home without resetting the server and connection states.
    void signIn() {
        if (_ui->find("homeScreen"))
            return;
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        // Waits until there is a servers object to publish to; publishing the catalogue has to
        // come after the sign-in.
        QTRY_VERIFY(_ui->servers());
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->settle(300);
    }
    void signOut() {
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        _ui->settle(200);
    }
    // The settle after the screen appears lets the transition finish, so the next click or key
    // does not land in the middle of it.
    void tapAndWait(const QString& control, const QString& screen) {
        _ui->click(control);
        QTRY_VERIFY(_ui->showsOnTop(screen));
        _ui->settle();
    }
    void pushForm(const QString& first, const QString& last) {
        QVERIFY(_ui->pushRegisterForm(first, last));
    }
    // Routes are built from one another: "legal" opens "about", which signs in, so the stack
    // becomes home, about, legal. Each step clicks a control on the screen before it, so a route
    // must start from a new harness or from the screen its first click needs.
    void open(const QString& route) {
        if (route == u"home") {
            signIn();
        } else if (route == u"homeAfterProfile") {
            signIn();
            open("profile");
            pressBack("escape");
            // Waits for the profile to be gone, so callers find home alone on the stack.
            QTRY_COMPARE(_ui->depth(), 1);
        } else if (route == u"profile") {
            signIn();
            tapAndWait("profileButton", "profileScreen");
            // The profile object is awaited after its screen is on top, and then given a loaded
            // account so that its rows can be used by the routes and dialogs built on it.
            QTRY_VERIFY(_ui->profile());
            _ui->publish(_ui->profile(), ProfileLoaded{ViewHarness::account("ali")});
            _ui->settle(200);
        } else if (route == u"settings") {
            open("profile");
            tapAndWait("settingsRow", "settingsScreen");
        } else if (route == u"about") {
            signIn();
            tapAndWait("aboutButton", "aboutScreen");
        } else if (route == u"legal") {
            open("about");
            tapAndWait("privacyTile", "legalScreen");
        } else if (route == u"servers") {
            signIn();
            tapAndWait("serverSelector", "serversScreen");
        } else if (route == u"welcome") {
            signOut();
        } else if (route == u"login") {
            signOut();
            tapAndWait("welcomeLoginButton", "loginScreen");
        } else if (route == u"registerIntro") {
            signOut();
            tapAndWait("welcomeRegisterButton", "registerIntroScreen");
        } else if (route == u"registerForm") {
            signOut();
            pushForm(QStringLiteral("أحمد"), QStringLiteral("الخطيب"));
        } else if (route == u"registerFormEmpty") {
            signOut();
            pushForm({}, {});
        } else if (route == u"maintenance") {
            _ui->publish(_ui->gate(), AppGateMaintenance{});
            QTRY_VERIFY(_ui->find("blockingAction"));
        } else {
            // A mistyped route fails with its name instead of letting the test run on whatever
            // screen is showing.
            QFAIL(qPrintable("unknown route " + route));
        }
    }
    // Expects the screen that owns the dialog to be open already. The sign-out dialog is opened
    // from its row by keyboard; the two registration dialogs come from publishing a result, so no
    // form has to be filled in. An unknown name opens nothing and fails at the wait below.
    void openDialog(const QString& dialog) {
        if (dialog == u"logoutDialogCard") {
            // The about screen has the tile and the profile screen has the row, so whichever
            // exists tells which screen is open.
            const QString row = _ui->find("logoutTile") ? "logoutTile" : "logoutRow";
            QQuickItem* control = _ui->find(row);
            control->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(_ui->window(), Qt::Key_Space);
        } else if (dialog == u"registerErrorDialogCard") {
            _ui->publish(_ui->registration(),
                         RegisterFailure{QStringLiteral("تعذّر الاتصال بالخادم"), {}});
        } else if (dialog == u"registerSuccessDialogCard") {
            _ui->publish(_ui->registration(), RegisterSuccess{});
        }
        QTRY_VERIFY(_ui->find(dialog));
        _ui->settle(200);
    }
    // Any input other than the two key names is sent as a click of the mouse's back button.
    void pressBack(const QString& input) {
        if (input == u"escape") {
            QTest::keyClick(_ui->window(), Qt::Key_Escape);
        } else if (input == u"alt+left") {
            QTest::keyClick(_ui->window(), Qt::Key_Left, Qt::AltModifier);
        } else {
            // The click lands halfway across and a third of the way down: (210, 266) in a window
            // of 420 by 800.
            const QPoint middle(_ui->window()->width() / 2, _ui->window()->height() / 3);
            QTest::mouseClick(_ui->window(), Qt::BackButton, Qt::NoModifier, middle);
        }
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ViewHarness> _ui;
};

// Supplies main() for the test program. The moc file has to be included after it because a
// Q_OBJECT class defined in a .cpp file has no header from which its meta-object code would be
// built.
QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
