import QtQuick
import QtQuick.Controls
import Zelmora

// The one window. Main configures and shows it, fills the service registry, then starts the
// interface inside it.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    property bool started: false
    function start() { started = true }

    visible: false
    width: 420
    height: 800
    title: "Zelmora VPN"
    color: Theme.pageBackground
    font.family: Theme.fontFamily
    font.pixelSize: 15

    Loader {
        anchors.fill: parent
        active: window.started
        focus: true
        sourceComponent: ZelmoraVpnApp {}
    }
}
