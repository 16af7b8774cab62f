import QtQuick
import QtQuick.Templates as T
import Zelmora

// One settings row: the title with an optional muted hint, and at the end a gold switch. A tap
// anywhere on the row asks for the other value; the screen's presenter decides.
T.AbstractButton {
    id: row

    property string title
    property string hint
    property bool checkedOn: false

    signal toggled()

    implicitHeight: Math.max(60, texts.implicitHeight + 24)
    implicitWidth: 320
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    text: title
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: checkedOn
    onClicked: if (enabled) toggled()

    background: Rectangle {
        radius: 12
        color: row.pressed ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.1) : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.text
    }

    contentItem: Item {
        Column {
            id: texts
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: knobTrack.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                objectName: "settingTitle"
                width: parent.width
                text: row.title
                color: Theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: row.hint.length > 0
                text: row.hint
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        Rectangle {
            id: knobTrack
            objectName: "settingTrack"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 46
            height: 26
            radius: 13
            color: row.checkedOn ? Theme.gold : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.25)
            Behavior on color { ColorAnimation { duration: 180 } }
            Rectangle {
                width: 20
                height: 20
                radius: 10
                y: 3
                // The "on" end is the far end in reading order, right to left.
                x: row.checkedOn ? 3 : parent.width - width - 3
                color: row.checkedOn ? Theme.pageBackground : Theme.text
                Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }
        }
    }
}
