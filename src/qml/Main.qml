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

    // Where the compositor makes the window larger (maximized, tiled, full screen under
    // Wayland), the interface keeps its largest size in the middle.
    Loader {
        objectName: "interfaceArea"
        anchors.centerIn: parent
        width: Math.min(parent.width, 520)
        height: Math.min(parent.height, 1000)
        active: window.started
        focus: true
        sourceComponent: ZelmoraVpnApp {}
    }
}
