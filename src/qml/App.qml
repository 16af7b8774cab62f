import QtQuick
import QtQuick.Controls
import Zelmora

// The application inside the window: right to left throughout, one navigator whose first route
// is the root gate, the notice bar and the dialog layer. A sign-in or a sign-out takes the
// navigator back to its first route so the root gate's choice is what shows.
//
// Keyboard: every screen arriving on top takes the focus it names (takeFocus()); Escape,
// Alt+Left and the mouse's back button do what the back button does; F5 and Ctrl+R refresh a
// screen that offers refresh(). A dialog that is open takes these keys first.
FocusScope {
    id: app
    objectName: "app"
    focus: true

    function goBack() {
        if (updateDialog.opened)
            updateDialog.close()
        else if (navigator.depth > 1 && !navigator.busy)
            navigator.pop()
    }

    function focusTopScreen() {
        // Screens are of different types; each that names a first control has takeFocus().
        const top = navigator.currentItem
        const method = "takeFocus"
        if (top && typeof top[method] === "function")
            top[method]()
    }

    // Once the navigator has settled on its new top screen.
    Timer {
        id: focusAfterChange
        interval: 0
        onTriggered: app.focusTopScreen()
    }

    Keys.onPressed: (event) => {
        if (BackKeys.isBack(event.key, event.modifiers)) {
            event.accepted = true
            app.goBack()
        } else if (BackKeys.isRefresh(event.key, event.modifiers)) {
            const top = navigator.currentItem
            if (top && typeof top.refresh === "function") {
                event.accepted = true
                top.refresh()
            }
        }
    }

    // The mouse's back button, wherever the pointer is; an open dialog's scrim takes it first.
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: app.goBack()
    }

    // The one place that sets the interface's direction.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    SessionRouteWatcher {
        onReturnToFirstRoute: {
            if (navigator.depth > 1)
                navigator.pop(null)
        }
        onSessionEnded: updateDialog.close()
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // The screens rise above a notice while it shows.
        anchors.bottomMargin: noticeBar.inset
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        focus: true
        initialItem: rootGate
        Component.onCompleted: NavigatorKey.navigator = navigator
        onCurrentItemChanged: focusAfterChange.restart()

        pushEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
                NumberAnimation { property: "x"; from: -navigator.width * 0.12; to: 0; duration: 260; easing.type: Easing.OutCubic }
            }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220 }
        }
        popExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
                NumberAnimation { property: "x"; from: 0; to: -navigator.width * 0.12; duration: 220; easing.type: Easing.InCubic }
            }
        }
        replaceEnter: pushEnter
        replaceExit: pushExit
    }

    Component {
        id: rootGate
        RootGate {}
    }

    // Links opened from outside arrive as route names; an unknown one shows a fresh root gate.
    Connections {
        target: Routes
        function onRouteRequested(screen, registrationKey, firstName, lastName) {
            switch (screen) {
            case Routes.Register:
                navigator.push(Qt.resolvedUrl("screens/RegisterScreen.qml"), {
                    "registrationKey": registrationKey,
                    "firstName": firstName,
                    "lastName": lastName
                })
                break
            case Routes.RegisterIntro:
                navigator.push(Qt.resolvedUrl("screens/RegisterIntroScreen.qml"))
                break
            default:
                navigator.push(rootGate)
            }
        }
    }

    NoticeBar { id: noticeBar }

    UpdatePromptDialog {
        id: updateDialog
        title: RootGateModel.offerTitle
        body: RootGateModel.offerBody
        storeUrl: RootGateModel.offerStoreUrl

        Connections {
            target: RootGateModel
            function onUpdateDue() { updateDialog.open() }
        }
    }
}
