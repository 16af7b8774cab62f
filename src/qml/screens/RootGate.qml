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
    readonly property var screenProperties: model.screenProperties

    Loader {
        id: screenLoader
        anchors.fill: parent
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
            message: model.screenProperties.message || ""
            retrying: model.screenProperties.retrying === true
            onRetry: Holders.appGate.requestRetry()
        }
    }
    Component {
        id: emergencyScreen
        EmergencyScreen {
            retrying: model.screenProperties.retrying === true
            onRetry: Holders.appGate.requestRetry()
        }
    }
    Component {
        id: forceUpdateScreen
        ForceUpdateScreen { storeUrl: model.screenProperties.storeUrl || "" }
    }
    Component {
        id: welcomeScreen
        WelcomeScreen { message: model.screenProperties.message || "" }
    }
    Component { id: homeScreen; HomeScreen {} }
}
