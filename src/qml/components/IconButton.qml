import QtQuick
import QtQuick.Templates as T
import Zelmora

// A round gold icon button with a tooltip, for top bars.
T.AbstractButton {
    id: button

    property string iconName
    property string tip

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    text: tip
    Accessible.role: Accessible.Button
    Accessible.name: tip
    ThemedToolTip {
        visible: button.hovered
        text: button.tip
    }

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, button.pressed ? 0.26 : (button.hovered ? 0.16 : 0.1))
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.gold : Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35)
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: button.iconName
            color: Theme.gold
            size: 22
        }
    }
}
