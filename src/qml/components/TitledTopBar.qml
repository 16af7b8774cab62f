import QtQuick
import Zelmora

// The opaque top bar of pushed screens: the round back control at the start and the centred
// title.
Rectangle {
    property string title
    readonly property alias backButton: back

    implicitHeight: 64
    implicitWidth: 320
    color: Theme.pageBackground

    AppBackButton {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "topBarTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 140)
        text: parent.title
        color: Theme.text
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 19
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
