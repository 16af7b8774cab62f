import QtQuick
import QtQuick.Controls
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
    text: tip
    Accessible.role: Accessible.Button
    Accessible.name: tip
    ToolTip.visible: hovered
    ToolTip.text: tip
    ToolTip.delay: 600

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, button.pressed ? 0.26 : (button.hovered ? 0.16 : 0.1))
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.text : Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35)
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
