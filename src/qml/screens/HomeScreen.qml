import QtQuick
import Zelmora

// The signed-in user's screen. Its first lookup of the connection state starts the tunnel
// plug-in and adopts a tunnel that is already up.
GradientBackground {
    id: home
    objectName: "homeScreen"

    readonly property QtObject vpn: Holders.vpnBloc

    Column {
        anchors.centerIn: parent
        spacing: 18
        AppLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 112
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zelmora VPN"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
