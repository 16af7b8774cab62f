import QtQuick
import QtQuick.Templates as T
import Zelmora

// The home screen's line about the protection in force while connected: a shield and one word,
// or the warning in the error colour; it opens the protection screen.
T.AbstractButton {
    id: row

    property string iconName: "shield-check"
    property string label
    property color tone: Theme.gold
    property string accessibleName: label

    implicitWidth: 340
    implicitHeight: 46
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    hoverEnabled: true
    text: label
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    background: Rectangle {
        radius: 14
        color: Qt.rgba(row.tone.r, row.tone.g, row.tone.b, row.pressed ? 0.2 : (row.hovered ? 0.14 : 0.09))
        border.width: row.visualFocus ? 2 : 1
        border.color: row.visualFocus ? Theme.gold : Qt.rgba(row.tone.r, row.tone.g, row.tone.b, 0.35)
        Behavior on color { ColorAnimation { duration: 300 } }
    }

    contentItem: Item {
        AppIcon {
            id: shield
            objectName: "protectionRowIcon"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            color: row.tone
            size: 22
        }
        Text {
            objectName: "protectionRowLabel"
            anchors.left: shield.right
            anchors.leftMargin: 10
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: row.tone
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron"
            // Points to the end of the line.
            mirror: true
            color: Theme.gold
            opacity: 0.9
            size: 16
        }
    }
}
