import QtQuick
import Zelmora

// The top bar of pushed screens with a plain back action: transparent, the back button leading.
Item {
    readonly property alias backButton: back

    implicitHeight: 60
    implicitWidth: 320

    AppBackButton {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
    }
}
