import QtQuick
import QtQuick.Templates as T
import Zelmora

// One action row: the icon in a small tinted box, the label, and at the end a chevron, or a
// spinner while `busy` (then taps do nothing). `framed` draws it as a standalone tinted row.
T.AbstractButton {
    id: tile

    property string iconName
    property string label
    property color tone: Theme.gold
    property color labelColor: framed ? tone : Theme.text
    property bool busy: false
    property bool framed: false

    signal activated()

    implicitHeight: 58
    implicitWidth: 320
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    text: label
    Accessible.role: Accessible.Button
    Accessible.name: label
    onClicked: if (!busy && enabled) activated()

    background: Rectangle {
        radius: tile.framed ? 16 : 12
        color: tile.framed ? Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, tile.pressed && !tile.busy ? 0.2 : 0.1)
                           : (tile.pressed && !tile.busy ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.1) : "transparent")
        border.width: tile.visualFocus ? 2 : (tile.framed ? 1 : 0)
        border.color: tile.visualFocus ? Theme.gold : Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.35)
    }

    contentItem: Item {
        Rectangle {
            id: box
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 10
            color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.16)
            AppIcon {
                anchors.centerIn: parent
                name: tile.iconName
                color: tile.tone
                size: 19
            }
        }
        Text {
            objectName: "actionLabel"
            anchors.left: box.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            color: tile.labelColor
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            AppIcon {
                anchors.centerIn: parent
                visible: !tile.busy && !tile.framed
                name: "chevron"
                mirror: true
                color: tile.tone
                opacity: 0.7
                size: 16
            }
            GoldSpinner {
                objectName: "actionSpinner"
                anchors.centerIn: parent
                visible: tile.busy
                color: tile.tone
                size: 18
                strokeWidth: 2.2
            }
        }
    }
}
