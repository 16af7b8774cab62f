import QtQuick
import Zelmora

// The first route: the splash, a gate screen, the welcome screen or the home screen, chosen
// from the version gate's state first and the session state second. Screens pushed above it
// stay where they are when the choice changes.
Item {
    id: gate
    objectName: "rootGate"

    readonly property int screen: RootGateModel.screen

    Component.onCompleted: RootGateModel.view = gate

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
        sourceComponent: {
            switch (gate.screen) {
            case RootGateModel.Maintenance: return maintenanceScreen
            case RootGateModel.Emergency: return emergencyScreen
            case RootGateModel.ForceUpdate: return forceUpdateScreen
            case RootGateModel.Welcome: return welcomeScreen
            case RootGateModel.Home: return homeScreen
            default: return splashScreen
            }
        }
    }

    Component { id: splashScreen; SplashScreen {} }
    Component {
        id: maintenanceScreen
        MaintenanceScreen {
            message: RootGateModel.message
            retrying: RootGateModel.retrying
            onRetry: RootGateModel.retry()
        }
    }
    Component {
        id: emergencyScreen
        EmergencyScreen {
            retrying: RootGateModel.retrying
            onRetry: RootGateModel.retry()
        }
    }
    Component {
        id: forceUpdateScreen
        ForceUpdateScreen { storeUrl: RootGateModel.storeUrl }
    }
    Component {
        id: welcomeScreen
        WelcomeScreen { message: RootGateModel.message }
    }
    Component { id: homeScreen; HomeScreen {} }
}
