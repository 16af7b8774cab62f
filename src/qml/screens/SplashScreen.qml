import QtQuick
import Zelmora

// Shown while the version gate checks or the session is not yet known: the full logo, the
// name and a gold spinner, growing and fading in once over 700 ms.
GradientBackground {
    id: splash
    objectName: "splashScreen"

    Column {
        id: content
        objectName: "splashContent"
        anchors.centerIn: parent
        spacing: 22
        opacity: 0
        scale: 0.85

        AppLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            full: true
            size: 150
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zelmora VPN"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 30
            font.weight: Font.Bold
            font.letterSpacing: 0.5
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { width: 1; height: 6 }
        GoldSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 34
            strokeWidth: 3
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: content
            property: "opacity"
            from: 0
            to: 1
            duration: 700
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: content
            property: "scale"
            from: 0.85
            to: 1
            duration: 700
            easing.type: Easing.OutBack
        }
    }
}
