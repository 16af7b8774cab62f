import QtQuick
import Zelmora

// A load that failed: a muted cloud-off sign, the message and a gold retry action.
Column {
    id: view

    property string message
    signal retry()

    spacing: 14

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "cloud-off"
        color: Theme.secondaryText
        size: 64
    }
    Text {
        objectName: "failureMessage"
        width: view.width
        text: view.message
        color: Theme.secondaryText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    IconTextButton {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        label: qsTr("إعادة المحاولة")
        iconName: "refresh"
        onClicked: view.retry()
    }
}
