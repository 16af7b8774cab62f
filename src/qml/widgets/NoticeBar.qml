import QtQuick
import Zelmora

// The transient notice floating at the bottom: gold for information, red for failures. `inset`
// is the height it takes from the bottom of the window while it shows, so the content can make
// room for it and nothing that can be pressed lies under it.
Item {
    id: bar

    readonly property real inset: Notices.shown ? card.height + anchors.bottomMargin + 8 : 0

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 16
    height: card.height

    Rectangle {
        id: card
        objectName: "notice"
        width: parent.width
        height: message.implicitHeight + 28
        radius: Theme.noticeCornerRadius
        color: Notices.failure ? Theme.failure : Theme.gold
        visible: opacity > 0
        opacity: Notices.shown ? 1 : 0
        y: Notices.shown ? 0 : 24
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: Notices.text

        SoftShadow {
            z: -1
            x: -blur
            y: -blur
            width: parent.width + 2 * blur
            height: parent.height + 2 * blur
            blur: 14
            offsetY: 4
            radius: Theme.noticeCornerRadius
            color: Qt.rgba(0, 0, 0, 0.45)
        }

        Text {
            id: message
            objectName: "noticeText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            text: Notices.text
            color: Theme.pageBackground
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }
    }

    // A replacing notice replays the entrance.
    Connections {
        target: Notices
        function onSerialChanged() {
            card.y = 24
            card.y = Qt.binding(() => Notices.shown ? 0 : 24)
        }
    }
}
