import QtQuick
import QtQuick.Templates as T
import Zelmora

// The outlined gold button beside a PrimaryButton: full width, as tall, label then icon.
T.AbstractButton {
    id: button

    property string label
    property string iconName

    implicitWidth: 240
    implicitHeight: 52
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    text: label
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Rectangle {
        radius: 16
        color: button.pressed ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                              : (button.hovered ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.08)
                                                : Qt.rgba(0, 0, 0, 0.12))
        border.width: button.visualFocus ? 2 : 1.4
        border.color: button.visualFocus ? Theme.gold : Theme.gold
        opacity: button.enabled ? 1 : 0.5
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: Theme.gold
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                color: Theme.gold
                size: 20
            }
        }
    }
}
