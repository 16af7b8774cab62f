import QtQuick
import QtQuick.Templates as T
import Zelmora

// The eye at the end of a password field: an open eye while the text is hidden, a crossed-out
// one while it shows.
T.AbstractButton {
    id: toggle

    property bool hidden: true
    property real iconSize: 20
    readonly property string tip: hidden ? qsTr("إظهار كلمة المرور") : qsTr("إخفاء كلمة المرور")

    width: 36
    height: 36
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: toggle.clicked()
    Keys.onEnterPressed: toggle.clicked()
    text: tip
    Accessible.role: Accessible.Button
    Accessible.name: tip
    ThemedToolTip {
        visible: toggle.hovered
        text: toggle.tip
    }

    background: Rectangle {
        radius: width / 2
        color: toggle.pressed ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        border.width: toggle.visualFocus ? 2 : 0
        border.color: Theme.gold
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: toggle.hidden ? "eye" : "eye-off"
            color: Theme.secondaryText
            opacity: toggle.enabled ? 1 : 0.45
            size: toggle.iconSize
        }
    }
}
