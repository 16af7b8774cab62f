import QtQuick
import Zelmora

// The top bar of pushed screens with a plain back action: transparent, the back button leading.
Item {
    implicitHeight: 60
    implicitWidth: 320

    AppBackButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
    }
}
