import QtQuick
import QtQuick.Controls
import Zelmora

// The application inside the window: right to left throughout, one navigator whose first route
// is the root gate, the notice bar and the dialog layer. A sign-in or a sign-out takes the
// navigator back to its first route so the root gate's choice is what shows.
Item {
    id: app
    objectName: "app"

    // The one place that sets the interface's direction.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    SessionRouteWatcher {
        auth: Holders.authBloc
        onReturnToFirstRoute: {
            if (navigator.depth > 1)
                navigator.pop(null)
        }
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: rootGate
        Component.onCompleted: NavigatorKey.navigator = navigator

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
        function onRouteRequested(route) {
            const pages = {
                "register": "screens/RegisterScreen.qml",
                "registerIntro": "screens/RegisterIntroScreen.qml"
            }
            const page = pages[route.screen]
            if (page)
                navigator.push(Qt.resolvedUrl(page), route.properties || {})
            else
                navigator.push(rootGate)
        }
    }

    NoticeBar {}

    UpdatePromptDialog {
        id: updateDialog
        Component.onCompleted: NavigatorKey.updateDialog = updateDialog
    }
}
