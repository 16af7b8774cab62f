import QtQuick
import Zelmora

// The first route: the splash, a gate screen, the welcome screen or the home screen, chosen
// from the version gate's state first and the session state second. Screens pushed above it
// stay where they are when the choice changes.
Item {
    id: gate
    objectName: "rootGate"

    RootGateModel {
        id: model
        view: gate
        gate: Holders.appGate
        auth: Holders.authBloc
        onUpdateDue: (prompt) => NavigatorKey.showUpdatePrompt(prompt)
    }

    readonly property string screen: model.screen

    // The keyboard focus goes to the shown screen's first control.
    function takeFocus() {
        const shown = screenLoader.item
        if (shown && typeof shown.takeFocus === "function") // qmllint disable type
            shown.takeFocus() // qmllint disable type
    }

    // Screens inside the loader read the model itself: this copy may still hold the previous
    // choice while a new screen is being created.
    readonly property var screenProperties: model.screenProperties

    Loader {
        id: screenLoader
        anchors.fill: parent
        onLoaded: if (gate.visible) Qt.callLater(gate.takeFocus) // qmllint disable type
        sourceComponent: ({
            "splash": splashScreen,
            "maintenance": maintenanceScreen,
            "emergency": emergencyScreen,
            "forceUpdate": forceUpdateScreen,
            "welcome": welcomeScreen,
            "home": homeScreen
        })[model.screen] || splashScreen
    }

    Component { id: splashScreen; SplashScreen {} }
    Component {
        id: maintenanceScreen
        MaintenanceScreen {
            message: model.screenProperties.message || "" // qmllint disable unqualified
            retrying: model.screenProperties.retrying === true // qmllint disable unqualified
            onRetry: Holders.appGate.requestRetry() // qmllint disable type
        }
    }
    Component {
        id: emergencyScreen
        EmergencyScreen {
            retrying: model.screenProperties.retrying === true // qmllint disable unqualified
            onRetry: Holders.appGate.requestRetry() // qmllint disable type
        }
    }
    Component {
        id: forceUpdateScreen
        ForceUpdateScreen { storeUrl: model.screenProperties.storeUrl || "" } // qmllint disable unqualified
    }
    Component {
        id: welcomeScreen
        WelcomeScreen { message: model.screenProperties.message || "" } // qmllint disable unqualified
    }
    Component { id: homeScreen; HomeScreen {} }
}
