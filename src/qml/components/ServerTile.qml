import QtQuick
import QtQuick.Templates as T
import Zelmora

// One server of the list: the state square (lock, check or rack), name and description, and
// the free or paid badge.
T.AbstractButton {
    id: tile

    property var server: ({})
    readonly property bool selected: server.selected === true
    readonly property bool locked: server.locked === true
    readonly property color tone: selected ? "#3DBE7A" : Theme.gold

    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    implicitWidth: 320
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    text: server.name || ""
    Accessible.role: Accessible.Button
    Accessible.name: server.accessibleName || ""

    background: Rectangle {
        color: tile.pressed ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.1)
                            : (tile.hovered ? Qt.rgba(1, 1, 1, 0.03) : "transparent")
        border.width: tile.visualFocus ? 2 : 0
        border.color: Theme.gold
        radius: 12
    }

    contentItem: Item {
        Rectangle {
            id: square
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 11
            color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.16)
            border.width: 1
            border.color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.3)
            AppIcon {
                objectName: "tileIcon"
                anchors.centerIn: parent
                name: tile.server.icon || "rack"
                color: tile.tone
                size: 20
            }
        }
        Column {
            id: texts
            anchors.left: square.right
            anchors.leftMargin: 12
            anchors.right: badge.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "tileName"
                width: parent.width
                text: tile.server.name || ""
                color: tile.locked ? Theme.secondaryText : Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: tile.server.description || ""
                color: Theme.secondaryText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        Badge {
            id: badge
            objectName: "tileBadge"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: tile.server.badge || ""
            tone: tile.server.badgeFree ? "#3DBE7A" : Theme.gold
        }
    }
}
