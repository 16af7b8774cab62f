import QtQuick
import QtQuick.Templates as T
import Zelmora

// A text-only button ("نسيت كلمة المرور؟", "إنشاء حساب").
T.AbstractButton {
    id: button

    property string label
    property color color: Theme.gold
    property int pixelSize: 14

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: Math.max(36, caption.implicitHeight + 8)
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    text: label
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Rectangle {
        radius: 8
        color: button.pressed ? Qt.rgba(button.color.r, button.color.g, button.color.b, 0.14) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.gold
    }
    contentItem: Text {
        id: caption
        text: button.label
        color: button.color
        opacity: button.enabled ? 1 : 0.45
        font.family: Theme.fontFamily
        font.pixelSize: button.pixelSize
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
