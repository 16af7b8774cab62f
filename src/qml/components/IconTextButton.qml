import QtQuick
import QtQuick.Templates as T
import Zelmora

// A gold text button with an icon before its label.
T.AbstractButton {
    id: button

    property string label
    property string iconName
    property color tone: Theme.gold

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 42
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    text: label
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Rectangle {
        radius: 12
        color: button.pressed ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.16)
                              : (button.hovered ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.08) : "transparent")
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.gold
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                color: button.tone
                size: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: button.tone
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
    }
}
