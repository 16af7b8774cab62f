import QtQuick
import Zelmora

// The first route: the splash, a gate screen, the welcome screen or the home screen, chosen
// from the version gate's state first and the session state second. Screens pushed above it
// stay where they are when the choice changes.
Item {
    id: gate
    objectName: "rootGate"

    RootGateModel {
        id: gateModel
        view: gate
        onUpdateDue: (prompt) => NavigatorKey.showUpdatePrompt(prompt)
    }

    readonly property string screen: gateModel.screen

    // The keyboard focus goes to the shown screen's first control.
    function takeFocus() {
        const shown = screenLoader.item
        const method = "takeFocus"
        if (shown && typeof shown[method] === "function")
            shown[method]()
    }

    Timer {
        id: focusAfterLoad
        interval: 0
        onTriggered: gate.takeFocus()
    }

    Loader {
        id: screenLoader
        anchors.fill: parent
        onLoaded: if (gate.visible) focusAfterLoad.restart()
        sourceComponent: ({
            "splash": splashScreen,
            "maintenance": maintenanceScreen,
            "emergency": emergencyScreen,
            "forceUpdate": forceUpdateScreen,
            "welcome": welcomeScreen,
            "home": homeScreen
        })[gateModel.screen] || splashScreen
    }

    Component { id: splashScreen; SplashScreen {} }
    Component {
        id: maintenanceScreen
        MaintenanceScreen {
            message: gateModel.message // qmllint disable unqualified
            retrying: gateModel.retrying // qmllint disable unqualified
            onRetry: gateModel.retry() // qmllint disable unqualified
        }
    }
    Component {
        id: emergencyScreen
        EmergencyScreen {
            retrying: gateModel.retrying // qmllint disable unqualified
            onRetry: gateModel.retry() // qmllint disable unqualified
        }
    }
    Component {
        id: forceUpdateScreen
        ForceUpdateScreen { storeUrl: gateModel.storeUrl } // qmllint disable unqualified
    }
    Component {
        id: welcomeScreen
        WelcomeScreen { message: gateModel.message } // qmllint disable unqualified
    }
    Component { id: homeScreen; HomeScreen {} }
}
